#include "tests/support/lightsim/HttpConnection.h"

#include "tests/support/lightsim/HttpRequestParser.h"
#include "tests/support/lightsim/LightSimLog.h"

#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// Loopback delivers in far less; the bound only keeps a client that stopped reading from holding the reset.
constexpr auto resetDeliveryLimit = 2s;
constexpr auto resetDeliveryPoll = 1ms;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, bool keepsOpen, QObject* parent)
    : QObject(parent), m_socket(socket), m_keepsOpen(keepsOpen)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readSocket);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Data may have arrived before the connection was handed to us.
    QMetaObject::invokeMethod(this, &HttpConnection::readSocket, Qt::QueuedConnection);
}

void HttpConnection::readSocket()
{
    m_buffer.append(m_socket->readAll());
    readBuffered();
}

void HttpConnection::readBuffered()
{
    if (m_busy || !isOpen()) {
        return;
    }
    HttpRequestParser::Result result = HttpRequestParser::parse(m_buffer);
    switch (result.outcome) {
    case HttpRequestParser::Outcome::NeedMore:
        return;
    case HttpRequestParser::Outcome::Invalid:
        qCInfo(lightSimLog) << "refused a malformed request:" << result.error;
        m_busy = true;
        write({result.errorStatus, {}}, false, 0);
        return;
    case HttpRequestParser::Outcome::Complete:
        m_buffer.remove(0, result.consumed);
        m_busy = true;
        m_keepAlive = m_keepsOpen && result.request.keepAlive;
        emit requestReceived(result.request);
        return;
    }
}

void HttpConnection::respond(const LightHttpResponse& response)
{
    if (!m_busy || !isOpen()) {
        return;
    }
    write(response, m_keepAlive, response.body.size());
    if (m_keepAlive) {
        m_busy = false;
        // Queued, so that a client sending many requests at once does not recurse through the handlers.
        QMetaObject::invokeMethod(this, &HttpConnection::readBuffered, Qt::QueuedConnection);
    }
}

void HttpConnection::respondAndReset(const LightHttpResponse& response)
{
    if (!m_busy || !isOpen()) {
        return;
    }
    write(response, m_keepAlive, response.body.size() / 2);
    reset();
}

void HttpConnection::drop()
{
    reset();
}

bool HttpConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::write(const LightHttpResponse& response, bool keepAlive, qsizetype bodyBytes)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.body.isEmpty()) {
        head += "Content-Type: application/json\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
    m_socket->write(response.body.first(bodyBytes));
    if (!keepAlive) {
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::reset()
{
    // A reset throws away whatever the kernel has not yet handed to the client, which would then see the connection
    // fail before the part of the answer it was meant to get. So the reset waits, a bounded time, until the client's
    // side has acknowledged every byte written.
    m_socket->flush();
    if (!m_resetDeadline) {
        m_resetDeadline = QDeadlineTimer(resetDeliveryLimit);
    }
    const int descriptor = static_cast<int>(m_socket->socketDescriptor());
    int unacknowledged = 0;
    const bool undelivered =
        m_socket->bytesToWrite() > 0 ||
        (descriptor >= 0 && ::ioctl(descriptor, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0);
    if (undelivered && !m_resetDeadline->hasExpired()) {
        QTimer::singleShot(resetDeliveryPoll, this, &HttpConnection::reset);
        return;
    }
    // Then close with a zero linger time so the kernel sends RST instead of FIN.
    const ::linger immediate{1, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &immediate, sizeof(immediate));
    m_socket->abort();
    deleteLater();
}
