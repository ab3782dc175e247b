#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocketServer>

class QWebSocket;

// The open WebSocket sessions of the control server: it completes the upgrade of the sockets the handshake front
// accepted, keeps every session until it closes, passes each text frame on and writes replies and broadcasts.
//
// Limits, each refused clearly while the other sessions go on: a message or frame over maximumMessageSize closes
// that session with 1009 (message too big); a session beyond maximumSessions is closed at once with 1008 and the reason
// "Too many sessions"; a session that leaves more than maximumUnsentBytes unread is dropped. Binary frames are ignored.
//
// Main thread only.
class WebSocketSessions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebSocketSessions)

public:
    static constexpr quint64 maximumMessageSize = 1024 * 1024;
    static constexpr int maximumSessions = 64;
    static constexpr qint64 maximumUnsentBytes = 4 * 1024 * 1024;

    explicit WebSocketSessions(QObject* parent = nullptr);
    ~WebSocketSessions() override;

    // Takes the socket over and upgrades it.
    void handleConnection(QTcpSocket* socket);
    qsizetype count() const { return m_sessions.size(); }

    void send(QWebSocket* session, const QByteArray& text);
    // One text frame to every session, in the order they opened.
    void broadcast(const QByteArray& text);
    // Sends what is queued and closes every session with 1001 (going away).
    void closeAll();

signals:
    void textReceived(QWebSocket* session, const QByteArray& text);
    // After a session opened or closed.
    void countChanged();

private:
    void acceptSessions();
    void removeSession(QWebSocket* session);

    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_sessions;
    // Sockets handed to the WebSocket server whose upgrade has not completed.
    QList<QPointer<QTcpSocket>> m_upgrading;
};
