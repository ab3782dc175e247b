#include "tests/support/aiservice/FakeAISceneService.h"

#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpServer.h"

#include <QMessageAuthenticationCode>

#include <utility>

FakeAISceneService::FakeAISceneService(QByteArray signingKey, QObject* parent)
    : QObject(parent), m_signingKey(std::move(signingKey)), m_server(new HttpServer(this))
{
    if (!m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) {
        qFatal("the fake AI scene service cannot listen: %s", qPrintable(m_server->errorString()));
    }
    connect(m_server, &HttpServer::requestReceived, this, &FakeAISceneService::handle);
}

FakeAISceneService::~FakeAISceneService() = default;

QUrl FakeAISceneService::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void FakeAISceneService::queueReply(LightHttpResponse reply)
{
    m_replies.push_back(std::move(reply));
}

bool FakeAISceneService::hasValidSignature(const HttpRequest& request) const
{
    const QByteArray timestamp = request.header("X-Velbrin-Timestamp");
    bool isNumber = false;
    timestamp.toLongLong(&isNumber);
    const QByteArray expected =
        QMessageAuthenticationCode::hash(timestamp + '.' + request.body, m_signingKey, QCryptographicHash::Sha512)
            .toHex();
    return isNumber && request.header("X-Velbrin-Signature") == expected;
}

void FakeAISceneService::handle(const QPointer<HttpConnection>& connection, const HttpRequest& request)
{
    m_requests.append(request);
    const bool signedWell = hasValidSignature(request);
    m_signatureChecks.append(signedWell);
    if (signedWell && m_holdReplies) {
        m_held.append(connection);
        return;
    }
    if (!signedWell) {
        if (connection) {
            connection->respond({401, QByteArrayLiteral(R"({"detail":"Invalid signature"})"), {}});
        }
        return;
    }
    answer(connection);
}

void FakeAISceneService::releaseHeldReplies()
{
    m_holdReplies = false;
    const QList<QPointer<HttpConnection>> held = std::exchange(m_held, {});
    for (const QPointer<HttpConnection>& connection : held) {
        answer(connection);
    }
}

void FakeAISceneService::answer(const QPointer<HttpConnection>& connection)
{
    LightHttpResponse reply{200, QByteArrayLiteral(R"({"scenes":[]})"), {}};
    if (!m_replies.empty()) {
        reply = std::move(m_replies.front());
        m_replies.pop_front();
    }
    if (connection) {
        connection->respond(reply);
    }
}
