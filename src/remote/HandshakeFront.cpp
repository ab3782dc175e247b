#include "remote/HandshakeFront.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "remote/UpgradeRequest.h"

#include <QTcpSocket>

HandshakeFront::HandshakeFront(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    // A burst of connections waits in the kernel rather than stalling in half-made handshakes there, so that every
    // one of them is taken and answered (or dropped) by the limits here.
    m_server.setListenBacklogSize(listenBacklog);
    connect(&m_server, &QTcpServer::newConnection, this, &HandshakeFront::acceptConnections);
}

HandshakeFront::~HandshakeFront()
{
    m_waiting.clear();
}

bool HandshakeFront::listen(quint16 port)
{
    return m_server.listen(QHostAddress(QHostAddress::LocalHost), port);
}

void HandshakeFront::acceptConnections()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        LD_LOG(Info, JsonRpc,
               QStringLiteral("webServerDidConnect: %1:%2")
                   .arg(socket->peerAddress().toString(), QString::number(socket->peerPort())));
        if (m_waiting.size() >= maximumWaitingHeads) {
            LD_LOG(Error, JsonRpc, QStringLiteral("Too many connections waiting for their request, dropping one"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto timer = m_clock.createTimer(Timer::Mode::singleShot);
        connect(timer.get(), &Timer::timeout, socket, [this, socket] {
            LD_LOG(Error, JsonRpc, QStringLiteral("No complete request in time, dropping the connection"));
            forget(socket);
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, timer.get(), [this, socket] { inspect(socket); });
        connect(socket, &QTcpSocket::disconnected, timer.get(), [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
        timer->start(headTimeout);
        m_waiting.emplace(socket, std::move(timer));
        // Bytes may have come with the connection.
        inspect(socket);
    }
}

void HandshakeFront::inspect(QTcpSocket* socket)
{
    // Peeking leaves the request in the socket for the WebSocket server to read.
    const QByteArray bytes = socket->peek(maximumHeadSize);
    const std::optional<qsizetype> length = UpgradeRequest::headLength(bytes);
    if (!length) {
        if (bytes.size() >= maximumHeadSize) {
            refuse(socket, QByteArrayLiteral("431 Request Header Fields Too Large"));
        }
        return;
    }
    const std::optional<UpgradeRequest> request = UpgradeRequest::parse(bytes.left(*length));
    if (!request) {
        refuse(socket, QByteArrayLiteral("400 Bad Request"));
        return;
    }
    if (!UpgradeRequest::isOriginAllowed(request->origin())) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("Invalid value of 'Origin' header: %1")
                   .arg(request->origin() ? QString::fromUtf8(*request->origin()) : QStringLiteral("unknown")));
        refuse(socket, QByteArrayLiteral("401 Unauthorized"));
        return;
    }
    if (request->target() != "/") {
        refuse(socket, QByteArrayLiteral("404 Not Found"));
        return;
    }
    forget(socket);
    emit accepted(socket);
}

void HandshakeFront::refuse(QTcpSocket* socket, const QByteArray& status)
{
    forget(socket);
    socket->write(QByteArrayLiteral("HTTP/1.1 ") + status +
                  QByteArrayLiteral("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    // The answer leaves before the socket closes; a peer that never reads is cut off by the kernel's buffers, not
    // by us waiting.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void HandshakeFront::forget(QTcpSocket* socket)
{
    auto entry = m_waiting.extract(socket);
    if (entry.empty()) {
        return;
    }
    // The timer may be the sender of the signal being handled: it goes once that is over, and its connections
    // (it is their context) go now.
    entry.mapped()->stop();
    socket->disconnect(entry.mapped().get());
    entry.mapped().release()->deleteLater();
}
