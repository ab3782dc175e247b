#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <utility>

class HttpConnection;
class HttpServer;
struct HttpRequest;

// An update feed on 127.0.0.1 for the updater's tests: it serves one appcast document at "/feed.xml" (made from the
// releases the test lists, or a body of the test's own) and counts the requests. It can answer with another status,
// redirect elsewhere, hold its answers, or stop listening so that the feed cannot be reached.
class FakeUpdateFeed final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeUpdateFeed)

public:
    struct Release {
        QString version;
        QString shortVersion;
        QString link;
        // The versions as attributes of the item's enclosure instead of elements of the item.
        bool inEnclosure = false;
    };

    // The feed's own namespace for the version elements; any namespace but RSS's (none) serves.
    static constexpr const char* versionNamespace = "urn:lumidock-test:appcast";

    // An RSS document with one item per release, in the order given.
    static QByteArray appcast(const QList<Release>& releases);

    explicit FakeUpdateFeed(QObject* parent = nullptr);
    ~FakeUpdateFeed() override;

    QUrl url() const;

    void setReleases(const QList<Release>& releases) { m_body = appcast(releases); }
    void setBody(QByteArray body) { m_body = std::move(body); }
    void setStatus(int status) { m_status = status; }
    // Answers every request with a 302 to the address.
    void setRedirect(const QUrl& target) { m_redirect = target; }
    void setHoldReplies(bool hold) { m_hold = hold; }
    // Stops holding and answers the requests held so far.
    void releaseHeld();
    // Stops listening: the address refuses connections from now on.
    void stop();

    int requestCount() const { return m_requestCount; }

private:
    void handle(const QPointer<HttpConnection>& connection, const HttpRequest& request);
    void answer(HttpConnection& connection, const QString& path);

    HttpServer* m_server;
    quint16 m_port = 0;
    QByteArray m_body;
    int m_status = 200;
    QUrl m_redirect;
    bool m_hold = false;
    int m_requestCount = 0;
    QList<std::pair<QPointer<HttpConnection>, QString>> m_held;
};
