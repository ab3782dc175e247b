#pragma once

#include "devices/http/HttpReplyParser.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/TransportError.h"
#include "foundation/requests/UrlRequest.h"

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class QTcpSocket;
class Timer;

// One request to a light, over a connection left open by an earlier request (see KeptConnection) or a new one. The
// reply is read by HttpReplyParser within its bounds, and the whole exchange (connecting included) must end within
// the request's timeout: a reply past a bound or past the time ends the exchange at once and drops the connection. A
// redirect is a failure like any other: a light has no reason to send one, and following it would carry the light's
// requests, bodies included, to another host. After a reply that leaves the connection open, the connection can be
// taken for the next request.
//
// Only a GET or HEAD travels over a connection an earlier request left open, and only theirs are left open for the
// next: a light may close a kept connection just as a request goes out on it, and a request that changes the light
// cannot be sent twice (the light may have applied it before the connection went), so it always gets a new
// connection of its own, which a light that is about to close its old ones still serves. When a reused connection
// ends or fails before any byte of the reply came, the GET or HEAD is sent once more on a new connection, within the
// same deadline.
//
// Failures of the network keep the codes QNetworkAccessManager gave them (domain "QNetworkReply": a refused
// connection, a connection closed by the light, an unknown host, a timeout without any reply as a cancellation);
// the bounds' failures have the light connection's own domain, errorDomain().
//
// The deadline runs on the given clock, as every other timer of a light does. Main thread only. The completion runs
// once, from the event loop, unless the exchange is destroyed first. An exchange whose open connection was taken in
// its completion touches nothing of its own after it, so the completion may destroy it there; any other is in the
// middle of its connection's signals then and must be left to deleteLater().
class HttpExchange final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpExchange)

public:
    struct Outcome {
        std::optional<QByteArray> body;
        std::optional<HttpResponse> response;
        std::optional<TransportError> error;
    };
    using Completion = std::function<void(const Outcome& outcome)>;

    // "HTTPDeviceConnection": the error domain of failures found here rather than by the network stack.
    static QString errorDomain();
    enum class ErrorCode { replyTooLarge = 1, redirected = 2, replyTooSlow = 3, malformedReply = 4 };

    // The head a request goes out with: its request line, its Host (the URL's), its own header fields and, when it
    // has a body or is a PUT or POST, the body's length.
    static QByteArray requestHead(const UrlRequest& request);

    // The head is requestHead(request), or a copy of it kept from an earlier request of the same method and URL. The
    // clock outlives the exchange. With an address, a new connection goes there: the URL's host is not looked up and
    // stays the request's Host.
    HttpExchange(const UrlRequest& request, QByteArray head, Clock& clock,
                 std::optional<QHostAddress> address = std::nullopt, QObject* parent = nullptr);
    ~HttpExchange() override;

    // Whether the request may go out on a kept connection, and leave its own open for the next request.
    bool sharesConnections() const { return m_sharesConnections; }
    // Sends the request over the open connection given (only when it shares connections), taking ownership, or
    // connects anew without one; the completion runs later.
    void start(Completion completion, QTcpSocket* openConnection = nullptr);
    // Once the completion has run with an answer that leaves the connection open: that connection, now the
    // caller's and without parent. Otherwise, or a second time, none.
    QTcpSocket* takeOpenConnection();
    // Ends the exchange with a cancellation error, from the event loop.
    void cancel();

private:
    void use(QTcpSocket* socket);
    void connectAnew();
    // A failure of the connection: retried on a new connection when the request allows, else the end.
    void connectionFailed(int code, const QString& text);
    void sendRequest();
    void readReply();
    void socketFailed();
    void disconnected();
    void timedOut();
    void end(const Outcome& outcome);
    // Ends with the network error (domain "QNetworkReply").
    void endWithNetworkError(int code, const QString& text);
    void endWithOwnError(ErrorCode code, const QString& text);
    void answered();

    UrlRequest m_request;
    QByteArray m_head;
    std::optional<QHostAddress> m_address;
    Completion m_completion;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<Timer> m_deadline;
    HttpReplyParser m_parser;
    bool m_sharesConnections;
    // The connection carried an earlier request.
    bool m_reused = false;
    // Ended with an answer that leaves the connection open for the next request.
    bool m_reusable = false;
    bool m_ended = false;
};
