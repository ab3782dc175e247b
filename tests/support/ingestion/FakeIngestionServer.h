#pragma once

#include "foundation/json/JsonCoding.h"
#include "tests/support/lightsim/HttpMessages.h"
#include "tests/support/lightsim/QueuedReplies.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class HttpConnection;
class HttpServer;

// The analytics backend's ingestion endpoint on 127.0.0.1, started by the test. It checks every POST as the backend
// would and independently of the client's code (OpenSSL's HMAC): the path, the headers, the signature over the body, a
// line feed and the timestamp, a body that is compact JSON with sorted keys of exactly "event" and "properties", and
// properties carrying "$insert_id" and "$time". What fails a check is kept in problems(). Each request is answered
// with the next queued reply (200 when none is queued), held unanswered while `stalled`, or refused while down.
// Lives on the test's thread; requests arrive through its event loop.
class FakeIngestionServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeIngestionServer)

public:
    static constexpr const char* apiKey = "test-api-key";
    static constexpr const char* secret = "test-secret-\xC3\xA9";
    static constexpr const char* path = "/vldm/track";

    struct Received final {
        QString eventName;
        Json properties;
        QString insertId;
        int status = 0; // what it was answered with; 0 while unanswered
    };

    explicit FakeIngestionServer(QObject* parent = nullptr);
    ~FakeIngestionServer() override;

    // http://127.0.0.1:<port>/vldm/track, and the template it comes from.
    QString url() const;
    QString urlTemplate() const;

    void queueReply(LightHttpResponse reply) { m_replies.queue(std::move(reply)); }
    void setStalled(bool stalled) { m_replies.setHeld(stalled); }
    // Down: connections are refused; up again on the same port.
    void setDown(bool down);

    const QList<Received>& received() const { return m_received; }
    // The insert ids of the events answered with a 2xx status, in arrival order.
    QStringList acceptedInsertIds() const;
    const QStringList& problems() const { return m_problems; }

private:
    void handle(const QPointer<HttpConnection>& connection, const HttpRequest& request);
    void check(const HttpRequest& request);

    HttpServer* m_server;
    quint16 m_port = 0;
    QList<Received> m_received;
    QStringList m_problems;
    QueuedReplies m_replies{{200, QByteArrayLiteral("1")}};
};
