#include "tests/support/sentry/FakeSentryEndpoint.h"

#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpServer.h"

FakeSentryEndpoint::FakeSentryEndpoint(QObject* parent) : QObject(parent), m_server(new HttpServer(this))
{
    if (!m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) {
        qFatal("the fake Sentry endpoint cannot listen: %s", qPrintable(m_server->errorString()));
    }
    connect(m_server, &HttpServer::requestReceived, this, &FakeSentryEndpoint::handle);
}

FakeSentryEndpoint::~FakeSentryEndpoint() = default;

QString FakeSentryEndpoint::dsn() const
{
    return QStringLiteral("http://%1@127.0.0.1:%2/%3")
        .arg(QLatin1String(publicKey))
        .arg(m_server->serverPort())
        .arg(QLatin1String(projectId));
}

void FakeSentryEndpoint::queueReply(LightHttpResponse reply)
{
    m_replies.push_back(std::move(reply));
}

QList<QByteArray> FakeSentryEndpoint::eventPayloads() const
{
    QList<QByteArray> payloads;
    for (const HttpRequest& request : m_requests) {
        // Envelope header, item header, then the event's JSON on the third line.
        payloads.append(request.body.split('\n').value(2));
    }
    return payloads;
}

void FakeSentryEndpoint::handle(const QPointer<HttpConnection>& connection, const HttpRequest& request)
{
    m_requests.append(request);
    if (m_holdReplies) {
        m_held.append(connection);
        return;
    }
    LightHttpResponse reply{200, QByteArrayLiteral("{}"), {}};
    if (!m_replies.empty()) {
        reply = std::move(m_replies.front());
        m_replies.pop_front();
    }
    if (connection) {
        connection->respond(reply);
    }
}
