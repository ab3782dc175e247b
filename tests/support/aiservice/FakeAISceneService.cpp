/*
 * Records each HTTP request, checks its signature and then either refuses it or passes its
 * connection to the queue of prepared replies. The server calls handle() for incoming requests,
 * and tests read the two recorded lists afterwards.
 */
#include "tests/support/aiservice/FakeAISceneService.h"

#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpServer.h"

#include <QMessageAuthenticationCode>

#include <utility>

FakeAISceneService::FakeAISceneService(QByteArray signingKey, QObject* parent)
    : QObject(parent), m_signingKey(std::move(signingKey)),
      m_server(HttpServer::onLoopback("the fake AI scene service", this, &FakeAISceneService::handle))
{
}

FakeAISceneService::~FakeAISceneService() = default;

QUrl FakeAISceneService::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

bool FakeAISceneService::hasValidSignature(const HttpRequest& request) const
{
    const QByteArray timestamp = request.header("X-Velbrin-Timestamp");
    bool isNumber = false;
    timestamp.toLongLong(&isNumber);
    // The signed text is the timestamp, a dot and the raw body, as in "1700000000.{}". toHex()
    // writes lowercase, so a signature in uppercase digits does not match.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(timestamp + '.' + request.body, m_signingKey, QCryptographicHash::Sha512)
            .toHex();
    return isNumber && request.header("X-Velbrin-Signature") == expected;
}

void FakeAISceneService::handle(const QPointer<HttpConnection>& connection, const HttpRequest& request)
{
    // Both lists grow before any reply is sent, so entry i of one belongs to entry i of the other.
    // A refused request uses up no queued reply.
    m_requests.append(request);
    const bool signedWell = hasValidSignature(request);
    m_signatureChecks.append(signedWell);
    if (!signedWell) {
        // The pointer is null once the connection object is destroyed; the request stays recorded
        // all the same.
        if (connection) {
            connection->respond({401, QByteArrayLiteral(R"({"detail":"Invalid signature"})"), {}});
        }
        return;
    }
    m_replies.answer(connection);
}
