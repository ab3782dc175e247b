#pragma once

#include "tests/support/lightsim/HttpMessages.h"

#include <QDeadlineTimer>
#include <QObject>

#include <optional>

class QTcpSocket;

// One client connection of the simulated light's HTTP server. It parses one request at a time: the next request is
// read only after the current one has been answered, as on a light's small embedded server, so a request that is
// never answered holds up the connection. A request the parser refuses is answered with its error status and the
// connection is closed. A connection stays open after an answer when the client asked for that and the server lets
// it. The object deletes itself once its socket is gone.
class HttpConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpConnection)

public:
    // Takes ownership of the connected socket. Without `keepsOpen` every answer closes the connection.
    HttpConnection(QTcpSocket* socket, bool keepsOpen, QObject* parent = nullptr);

    // Answers the current request, then reads the next one or closes, as the request asked.
    void respond(const LightHttpResponse& response);
    // Sends the head and half the body of the answer, then resets the connection once the client has them.
    void respondAndReset(const LightHttpResponse& response);
    // Resets the connection without a word, as a light that restarts.
    void drop();

    bool isOpen() const;

signals:
    void requestReceived(const HttpRequest& request);

private:
    void readSocket();
    void readBuffered();
    void write(const LightHttpResponse& response, bool keepAlive, qsizetype bodyBytes);
    void reset();

    QTcpSocket* m_socket;
    QByteArray m_buffer;
    bool m_busy = false; // a request was handed out and is not answered yet
    bool m_keepsOpen;
    bool m_keepAlive = true;
    // Set by the first attempt to reset.
    std::optional<QDeadlineTimer> m_resetDeadline;
};
