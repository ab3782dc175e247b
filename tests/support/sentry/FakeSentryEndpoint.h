#pragma once

#include "tests/support/lightsim/HttpMessages.h"
#include "tests/support/lightsim/QueuedReplies.h"

#include <QList>
#include <QObject>
#include <QPointer>

class HttpConnection;
class HttpServer;

// A Sentry project's envelope endpoint on 127.0.0.1, started by the test: it keeps every request it receives and
// answers each with the next reply the test queued (200 when none is queued), or holds it unanswered while
// `holdReplies` is set. Lives on the test's thread; its requests arrive through that thread's event loop.
class FakeSentryEndpoint final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeSentryEndpoint)

public:
    static constexpr const char* publicKey = "0123456789abcdef0123456789abcdef";
    static constexpr const char* projectId = "42";

    explicit FakeSentryEndpoint(QObject* parent = nullptr);
    ~FakeSentryEndpoint() override;

    // The DSN of the project on this endpoint: http://<key>@127.0.0.1:<port>/42.
    QString dsn() const;

    void queueReply(LightHttpResponse reply) { m_replies.queue(std::move(reply)); }
    void setHoldReplies(bool hold) { m_replies.setHeld(hold); }

    const QList<HttpRequest>& requests() const { return m_requests; }
    // The event JSON of every request, parsed from the envelope's first item.
    QList<QByteArray> eventPayloads() const;

private:
    void handle(const QPointer<HttpConnection>& connection, const HttpRequest& request);

    HttpServer* m_server;
    QList<HttpRequest> m_requests;
    QueuedReplies m_replies{{200, QByteArrayLiteral("{}")}};
};
