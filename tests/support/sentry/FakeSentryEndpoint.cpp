#include "tests/support/sentry/FakeSentryEndpoint.h"

#include "tests/support/lightsim/HttpServer.h"

FakeSentryEndpoint::FakeSentryEndpoint(QObject* parent)
    : QObject(parent), m_server(HttpServer::onLoopback("the fake Sentry endpoint", this, &FakeSentryEndpoint::handle))
{
}

FakeSentryEndpoint::~FakeSentryEndpoint() = default;

QString FakeSentryEndpoint::dsn() const
{
    return QStringLiteral("http://%1@127.0.0.1:%2/%3")
        .arg(QLatin1String(publicKey))
        .arg(m_server->serverPort())
        .arg(QLatin1String(projectId));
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
    m_replies.answer(connection);
}
