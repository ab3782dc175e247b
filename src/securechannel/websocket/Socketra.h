#pragma once

#include "foundation/requests/TransportError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class Clock;
class QWebSocket;
class Timer;
class WebSocketConnectionDelegate;
class WebSocketSessionDelegate;

// A small WebSocket client over QWebSocket. It keeps no request queue, never reconnects by itself and reports each
// event once to its delegate, which decides what happens next.
//
// States: idle (no socket) -> connect() -> connected (a socket, open or still in its handshake) -> disconnect() or
// a receive failure -> closing (the disconnection report is queued) -> idle. The connection is reported at once
// from connect(), before the opening handshake; a failed handshake arrives later as an error, followed by a
// disconnection with 1006. Frames sent during the handshake wait for it and go out once it completes; they are
// dropped when it fails, so nothing reaches a peer the handshake refused.
//
// The close codes that RFC 6455 reserves for reports (1005, 1006, 1015) never go on the wire: a disconnection with
// one of them drops the connection without a close frame and reports the code locally.
class Socketra final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Socketra)

public:
    static constexpr int normalClosure = 1000;
    static constexpr int abnormalClosure = 1006;

    // Larger messages from the peer close the connection (code 1009) instead of being buffered.
    static constexpr quint64 maximumIncomingMessageSize = 1024 * 1024;

    // `sessionDelegate` sets up TLS for "wss" URLs and must outlive the client; it may be null for "ws" URLs. The
    // clock times the pings and the close handshake, and outlives the client.
    Socketra(QUrl url, WebSocketSessionDelegate* sessionDelegate, Clock& clock, bool connectAutomatically,
             QObject* parent = nullptr);
    // Disconnects with 1000.
    ~Socketra() override;

    // Held weakly: the owner clears it before it goes.
    WebSocketConnectionDelegate* delegate() const { return m_delegate; }
    void setDelegate(WebSocketConnectionDelegate* delegate) { m_delegate = delegate; }

    const QUrl& url() const { return m_url; }
    bool isConnected() const { return m_isConnected; }

    // Opens a new connection unless one is open; reports webSocketDidConnect before returning.
    void connect();

    // One text or binary frame; without a connection the frame is dropped without a report.
    void sendString(const QString& string);
    void sendData(const QByteArray& data);

    // Pings every `interval` (at least a millisecond) from now on; replaces an earlier interval.
    void ping(std::chrono::milliseconds interval);
    void ping();

    // Closes with the code; does nothing when there is no connection. The disconnection is reported later.
    void disconnect(int closeCode);

private:
    void listen(QWebSocket* task);
    void opened(QWebSocket* task);
    void receiveFailed(QWebSocket* task, const TransportError& error);
    void send(const QByteArray& frame, bool binary);
    void write(const QByteArray& frame, bool binary);

    // Ends the socket's life with the close code. A clean close may outlive this client, so the socket is handed to
    // the application object until its close handshake is over.
    void retire(QWebSocket* task, int closeCode);

    struct Frame final {
        QByteArray bytes;
        bool binary = false;
    };

    WebSocketConnectionDelegate* m_delegate = nullptr;
    WebSocketSessionDelegate* m_sessionDelegate;
    Clock& m_clock;
    QUrl m_url;
    QWebSocket* m_task = nullptr;
    bool m_taskOpen = false;
    QList<Frame> m_framesAwaitingHandshake;
    std::unique_ptr<Timer> m_pingTimer;
    bool m_isConnected = false;
};
