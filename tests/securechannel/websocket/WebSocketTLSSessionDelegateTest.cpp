/*
 * Checks both directions of trust between the application and a light. The first tests call the
 * delegate directly, for its verdict on lists of TLS errors and for the configuration it hands
 * out; the others open real connections to the simulated light. The data folder decides the
 * authority: credentials and delegates made from the same folder trust each other, while a second
 * temporary folder stands for a foreign authority.
 */
#include "securechannel/websocket/WebSocketTLSSessionDelegate.h"
#include "securechannel/websocket/Socketra.h"
#include "tests/securechannel/websocket/SecureLightFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"

#include <QNetworkProxy>
#include <QSslKey>
#include <QWebSocket>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Converts through the DER encoding so that the authority's certificates can be compared with
// those in Qt's configuration, where equality goes by content.
QSslCertificate qtCertificate(const X509Certificate& certificate)
{
    return QSslCertificate(certificate.der(), QSsl::Der);
}

// Does not start the light in SetUp(): a test that needs it calls listenSecure() with the
// authority it wants to try.
class WebSocketTLSSessionDelegateTest : public SecureLightFixture {};

// Only a complaint about the host name is passed over: the light's certificate names no host, but its chain must
// have verified to our anchors, which every other complaint would deny.
TEST_F(WebSocketTLSSessionDelegateTest, OnlyAHostNameComplaintIsPassedOver)
{
    const auto delegate = makeTlsDelegate(m_dataFolder.path());
    // The same valid leaf is attached to each error, so only the error codes can decide the
    // verdict.
    const QSslCertificate leaf = qtCertificate(delegate->certificateManager().serverCredentials()->certificate());
    using E = QSslError::SslError;
    struct Case {
        QList<E> errors;
        bool accepted;
    };
    // The host name complaint appears first in one mixed list and last in another, so its position
    // must not matter. An empty list is refused too: the method needs exactly the one complaint it
    // knows, not merely the absence of others.
    const Case cases[] = {
        {{E::HostNameMismatch}, true},       {{E::HostNameMismatch, E::UnableToGetLocalIssuerCertificate}, false},
        {{E::SelfSignedCertificate}, false}, {{E::CertificateExpired, E::HostNameMismatch}, false},
        {{E::CertificateUntrusted}, false},  {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors.size());
        QList<QSslError> errors;
        for (const E error : c.errors) {
            errors.append(QSslError(error, leaf));
        }
        LogCapture capture;
        EXPECT_EQ(delegate->acceptsPeerDespite(errors), c.accepted);
        // The counts below are taken once, without waiting, so pending log output has to be
        // written first.
        Logger::flush();
        EXPECT_EQ(capture.count(QStringLiteral("could not evaluate server certificate: ")), c.accepted ? 0 : 1);
        EXPECT_EQ(capture.count(QStringLiteral("server certificate was not signed by server CA")), c.accepted ? 0 : 1);
    }
}

// The authority's root and intermediate are the only anchors, and every connection presents the same client leaf
// with its chain.
TEST_F(WebSocketTLSSessionDelegateTest, ConfigurationTrustsOnlyTheAuthorityAndPresentsOneClientLeaf)
{
    const auto delegate = makeTlsDelegate(m_dataFolder.path());
    const CACertificates& authority = delegate->certificateManager().caCertificates();
    // Two configurations are requested to show that the second reuses the leaf and key rather than
    // creating new ones.
    const QSslConfiguration first = delegate->sslConfiguration();
    const QSslConfiguration second = delegate->sslConfiguration();

    // List equality covers length and order, so an additional anchor, such as one from the
    // system's store, would fail here.
    EXPECT_EQ(first.caCertificates(), (QList<QSslCertificate>{qtCertificate(authority.rootCertificate()),
                                                              qtCertificate(authority.intermediateCertificate())}));
    EXPECT_EQ(first.peerVerifyMode(), QSslSocket::VerifyPeer);
    const QList<QSslCertificate> chain = first.localCertificateChain();
    // The leaf comes first and the intermediate that issued it second; the root is not part of the
    // chain.
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0].subjectInfo(QSslCertificate::CommonName),
              QStringList{QStringLiteral("VelbrinLightsClientLeaf")});
    EXPECT_EQ(chain[1], qtCertificate(authority.intermediateCertificate()));
    EXPECT_FALSE(first.privateKey().isNull());
    EXPECT_EQ(second.localCertificateChain(), chain);
    EXPECT_EQ(second.privateKey(), first.privateKey());
}

// A light whose certificate chains to another authority is refused during the handshake: the request never leaves
// the application and ends by its timeout.
TEST_F(WebSocketTLSSessionDelegateTest, LightOfAnotherAuthorityIsRefusedBeforeAnyRequest)
{
    const QTemporaryDir otherAuthority;
    listenSecure(credentialsFrom(otherAuthority.path()));
    LogCapture capture;
    m_connection = makeConnection();
    const auto outcome = send(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/accessory-info"));
    // Being sent only means that the connection accepted the request. The handshake has not run
    // yet, so the refusal comes later.
    EXPECT_TRUE(outcome->sent);
    ASSERT_TRUE(waitUntil([this] { return m_connection->socket() == nullptr; }));
    // Losing the socket does not complete the request. It stays pending until its timer fires, and
    // the manual clock has not moved yet.
    EXPECT_EQ(outcome->completions, 0);
    // A whole day is far beyond the request timeout, so the test does not depend on its configured
    // length.
    m_clock.advance(std::chrono::hours(24));
    EXPECT_EQ(outcome->completions, 1);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->userInfo.value(WebSocketDeviceConnection::timedOutKey()), QVariant(true));
    Logger::flush();
    EXPECT_EQ(capture.count(QStringLiteral("could not evaluate server certificate: ")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("server certificate was not signed by server CA")), 1);
    EXPECT_TRUE(m_light.requests().isEmpty());
    EXPECT_EQ(m_light.secureEndpoint()->clientCount(), 0);
}

// A certificate from our authority is taken whatever host name or address reaches the light.
TEST_F(WebSocketTLSSessionDelegateTest, LightOfOurAuthorityIsAcceptedUnderAnyHostName)
{
    // Listens on the local host address instead of the fixture's default, so that both names below
    // lead to the light.
    listenSecure(credentialsFrom(m_dataFolder.path()), QHostAddress::LocalHost);
    const char* hosts[] = {"localhost", "127.0.0.1"};
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        // Only the host is replaced; the port the light listens on is kept.
        QUrl url = m_light.secureEndpoint()->url();
        url.setHost(QString::fromUtf8(host));
        m_connection = makeConnection(url);
        const Outcome outcome = exchange(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/accessory-info"));
        ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->text().toStdString() : "");
        EXPECT_EQ(outcome.response->statusCode, 200);
    }
}

// The light in turn takes only clients that present a leaf of the authority it was set up with.
TEST_F(WebSocketTLSSessionDelegateTest, LightRequiresAClientLeafOfItsAuthority)
{
    listenSecure(credentialsFrom(m_dataFolder.path()));
    const auto ours = makeTlsDelegate(m_dataFolder.path());
    const QTemporaryDir otherFolder;
    const auto other = makeTlsDelegate(otherFolder.path());

    QSslConfiguration withoutLeaf;
    // The client trusts the light's authority, so it has no reason of its own to refuse the light,
    // and the rejection has to come from the light's side.
    withoutLeaf.setCaCertificates(ours->getTrustedCACertificates());
    QSslConfiguration foreignLeaf = withoutLeaf;
    const auto foreign = other->getClientUrlCredential();
    ASSERT_TRUE(foreign);
    // The chain and the key come from the same credential, since a key that does not belong to the
    // leaf could not complete a handshake.
    foreignLeaf.setLocalCertificateChain(foreign->certificateChain);
    foreignLeaf.setPrivateKey(foreign->privateKey);
    const std::pair<const char*, QSslConfiguration> cases[] = {{"no client certificate", withoutLeaf},
                                                               {"a leaf of another authority", foreignLeaf}};
    for (const auto& [name, configuration] : cases) {
        SCOPED_TRACE(name);
        QWebSocket client;
        // Keeps a proxy configured on the machine from being used for the loopback connection.
        client.setProxy(QNetworkProxy::NoProxy);
        client.setSslConfiguration(configuration);
        // Our anchors verify the light; only its host name differs.
        QObject::connect(&client, &QWebSocket::sslErrors, &client, [&client](const QList<QSslError>& errors) {
            if (errors.size() == 1 && errors.front().error() == QSslError::HostNameMismatch) {
                client.ignoreSslErrors();
            }
        });
        // Under TLS 1.3 a client can finish its side of the handshake before the server has judged
        // its certificate. The test therefore waits for the connection to end instead of expecting
        // it never to open.
        bool ended = false;
        QObject::connect(&client, &QWebSocket::disconnected, &client, [&ended] { ended = true; });
        client.open(m_light.secureEndpoint()->url());
        ASSERT_TRUE(waitUntil([&ended] { return ended; }));
        EXPECT_EQ(m_light.secureEndpoint()->clientCount(), 0);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
