#include "devices/http/KeptConnection.h"

#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QTcpSocket>

#include <cerrno>
#include <utility>

#include <sys/socket.h>

namespace {

// Whether the connection can carry a request: connected, nothing unread, and the kernel has seen neither the light's
// close (a read of zero bytes), a reset (an error) nor stray bytes on it.
bool stillOpen(QTcpSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        return false;
    }
    char byte = 0;
    const ssize_t peeked =
        ::recv(static_cast<int>(socket.socketDescriptor()), &byte, sizeof(byte), MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

} // namespace

KeptConnection::KeptConnection(Clock& clock, QObject* parent)
    : QObject(parent), m_idle(clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_idle.get(), &Timer::timeout, this, &KeptConnection::close);
}

KeptConnection::~KeptConnection()
{
    close();
}

QTcpSocket* KeptConnection::take(const QString& host, quint16 port)
{
    if (m_socket == nullptr) {
        return nullptr;
    }
    if (m_socket->peerName() != host || m_socket->peerPort() != port || !stillOpen(*m_socket)) {
        close();
        return nullptr;
    }
    m_idle->stop();
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->setParent(nullptr);
    return socket;
}

void KeptConnection::keep(QTcpSocket* socket)
{
    close();
    m_socket = socket;
    m_socket->setParent(this);
    // While idle, anything from the light ends the connection: a close or reset frees its descriptor at once, and
    // bytes nobody asked for would be taken for the start of the next reply.
    connect(m_socket, &QTcpSocket::disconnected, this, &KeptConnection::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &KeptConnection::close);
    connect(m_socket, &QTcpSocket::readyRead, this, &KeptConnection::close);
    m_idle->start(idleLimit);
}

void KeptConnection::close()
{
    m_idle->stop();
    if (m_socket == nullptr) {
        return;
    }
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    // It may be inside one of its own signals right now.
    socket->deleteLater();
}
