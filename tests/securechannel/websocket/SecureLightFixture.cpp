/*
 * Runs a simulated light in the test process and connects real WebSocketDeviceConnection objects
 * to it. A test issues credentials, starts the secure endpoint with listenSecure(), then calls
 * makeConnection() and sends requests through send() or exchange(). Completions land in shared
 * Outcome objects and notifications in m_notifications.
 */
#include "tests/securechannel/websocket/SecureLightFixture.h"

#include "tests/support/lightsim/SecureLightEndpoint.h"

#include <QCoreApplication>

const QString SecureLightFixture::folderName = QStringLiteral("pki_Vantor_Vell_Rix");

void SecureLightFixture::SetUp()
{
    ASSERT_TRUE(m_dataFolder.isValid());
    ASSERT_TRUE(m_light.listen(lightAddress())) << m_light.errorString().toStdString();
}

void SecureLightFixture::TearDown()
{
    // The client has to go first, or the wait below would watch a connection that nobody closes. A
    // test that never called listenSecure() has no endpoint, which ends the wait at once.
    m_connection.reset();
    // Lets the close handshakes end and the retired sockets go before the next test.
    waitUntil([this] { return m_light.secureEndpoint() == nullptr || m_light.secureEndpoint()->clientCount() == 0; });
    // Objects released with deleteLater() are destroyed only when this event is delivered, so it
    // is forced here instead of leaving them to a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SecureLightCredentials SecureLightFixture::credentialsFrom(const QString& dataFolder)
{
    QString error;
    const std::optional<SecureLightCredentials> credentials =
        SecureLightCredentials::issue(folderName, dataFolder, &error);
    // A function that returns a value cannot use ASSERT, so a failure is recorded and the test
    // goes on with default credentials.
    EXPECT_TRUE(credentials) << error.toStdString();
    return credentials.value_or(SecureLightCredentials{});
}

QHostAddress SecureLightFixture::lightAddress()
{
    return QHostAddress(QStringLiteral("127.0.0.23"));
}

void SecureLightFixture::listenSecure(const SecureLightCredentials& credentials, const QHostAddress& address)
{
    ASSERT_TRUE(m_light.listenSecure(address, credentials)) << m_light.secureEndpoint()->errorString().toStdString();
}

std::unique_ptr<WebSocketTLSSessionDelegate> SecureLightFixture::makeTlsDelegate(const QString& dataFolder)
{
    auto manager = CertificateManager::create(folderName, dataFolder);
    if (!manager) {
        ADD_FAILURE() << manager.error().localizedDescription().toStdString();
        return nullptr;
    }
    return std::make_unique<WebSocketTLSSessionDelegate>(manager.take());
}

// Call listenSecure() first, even when passing a url: the argument of value_or() is evaluated in
// either case and needs the endpoint. On failure the result is null.
std::unique_ptr<WebSocketDeviceConnection> SecureLightFixture::makeConnection(const std::optional<QUrl>& url)
{
    auto connection = WebSocketDeviceConnection::create(
        url.value_or(m_light.secureEndpoint()->url()), folderName, m_clock, m_defaults.preferences(),
        [this](RequestUrl path, const std::optional<QByteArray>& data) {
            m_notifications.append({path, data});
        },
        m_dataFolder.path());
    if (!connection) {
        ADD_FAILURE() << connection.error().localizedDescription().toStdString();
        return nullptr;
    }
    connection.value()->connect();
    return connection.take();
}

std::shared_ptr<SecureLightFixture::Outcome> SecureLightFixture::send(WebSocketDeviceConnection& connection,
                                                                      RequestMethod method, const QString& pathAndQuery,
                                                                      const std::optional<QByteArray>& body)
{
    // The completion holds its own reference, so it may still run after the caller has dropped the
    // outcome. Counting the calls lets a test notice a request completed twice.
    auto outcome = std::make_shared<Outcome>();
    const QUrl url = connection.socketURL().resolved(QUrl(pathAndQuery));
    outcome->sent =
        connection.send(std::make_shared<DeviceRequest>(method, url, body),
                        [outcome](const std::optional<QByteArray>& data, const std::optional<HttpResponse>& response,
                                  const std::optional<TransportError>& error) {
                            ++outcome->completions;
                            outcome->body = data;
                            outcome->response = response;
                            outcome->error = error;
                        });
    return outcome;
}

SecureLightFixture::Outcome SecureLightFixture::exchange(WebSocketDeviceConnection& connection, RequestMethod method,
                                                         const QString& pathAndQuery,
                                                         const std::optional<QByteArray>& body)
{
    const std::shared_ptr<Outcome> outcome = send(connection, method, pathAndQuery, body);
    EXPECT_TRUE(waitUntil([&outcome] { return outcome->completions > 0; }))
        << "no completion for " << pathAndQuery.toStdString();
    // This is a copy, so later completions do not show in it. If the wait failed, it has zero
    // completions.
    return *outcome;
}

bool SecureLightFixture::waitForClient() const
{
    return waitUntil([this] { return m_light.secureEndpoint()->clientCount() > 0; });
}
