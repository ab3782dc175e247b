#pragma once

#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <map>
#include <memory>

class Clock;
class QTcpSocket;
class Timer;

// The listening socket of the control server and the first look at every connection: it reads the upgrade request
// without consuming it, answers a refused one itself and hands the accepted socket on, its request still unread,
// to the WebSocket server.
//
// Per connection: waiting for the request head (bounded in size and time) -> refused (401 for an Origin that is
// not allowed, 404 for another path, 400 for no HTTP request, 431 for a head too large; closed after the answer) or
// handed on (accepted()). A connection that sends no complete head in time is dropped, and so is one that arrives
// while too many heads are awaited.
//
// Main thread only.
class HandshakeFront final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandshakeFront)

public:
    static constexpr qsizetype maximumHeadSize = 8 * 1024;
    static constexpr std::chrono::milliseconds headTimeout{5000};
    static constexpr int maximumWaitingHeads = 64;
    static constexpr int listenBacklog = 256;

    HandshakeFront(Clock& clock, QObject* parent = nullptr);
    ~HandshakeFront() override;

    // Listens on 127.0.0.1, IPv4 only.
    bool listen(quint16 port);
    quint16 serverPort() const { return m_server.serverPort(); }

signals:
    // The socket's request may be upgraded; the receiver takes the socket over.
    void accepted(QTcpSocket* socket);

private:
    void acceptConnections();
    void inspect(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, const QByteArray& status);
    void forget(QTcpSocket* socket);

    Clock& m_clock;
    QTcpServer m_server;
    // Each connection waiting for its head, with its deadline; the timer is also the context of its connections.
    std::map<QTcpSocket*, std::unique_ptr<Timer>> m_waiting;
};
