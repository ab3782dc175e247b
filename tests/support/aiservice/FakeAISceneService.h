#pragma once

#include "tests/support/lightsim/HttpMessages.h"
#include "tests/support/lightsim/QueuedReplies.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class HttpConnection;
class HttpServer;

// The AI palette service on 127.0.0.1, started by the test. It checks every request's signature as the service
// does, with its own HMAC-SHA512 under its signing key, and answers a request without a valid signature with 401;
// a valid one gets the next reply the test queued (200 with an empty scene list when none is queued), or is held
// unanswered while `holdReplies` is set, until the test releases it.
class FakeAISceneService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeAISceneService)

public:
    explicit FakeAISceneService(QByteArray signingKey, QObject* parent = nullptr);
    ~FakeAISceneService() override;

    QUrl url() const;

    void queueReply(LightHttpResponse reply) { m_replies.queue(std::move(reply)); }
    void setHoldReplies(bool hold) { m_replies.setHeld(hold); }
    // Stops holding, and answers the requests held so far with the queued replies, in their order.
    void releaseHeldReplies() { m_replies.release(); }

    const QList<HttpRequest>& requests() const { return m_requests; }
    // Whether each request carried a valid signature, in order.
    const QList<bool>& signatureChecks() const { return m_signatureChecks; }

private:
    void handle(const QPointer<HttpConnection>& connection, const HttpRequest& request);
    bool hasValidSignature(const HttpRequest& request) const;

    QByteArray m_signingKey;
    HttpServer* m_server;
    QList<HttpRequest> m_requests;
    QList<bool> m_signatureChecks;
    // Once the queued ones are used up: 200 with an empty scene list.
    QueuedReplies m_replies{{200, QByteArrayLiteral(R"({"scenes":[]})")}};
};
