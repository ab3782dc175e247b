/*
 * Runs one WebSocket connection at a time on top of QWebSocket and turns its signals into delegate
 * calls. connect() makes a fresh socket, and listen() gives its handlers that very socket to
 * compare with m_task, so that late events of a socket already given up are ignored. Outgoing
 * frames pass through send(), which holds them until opened() writes them out. Errors and closures
 * meet in receiveFailed(), which reports the error and then calls disconnect(); that resets the
 * shared state, passes the socket to retire() and queues the disconnection report.
 */
#include "securechannel/websocket/Socketra.h"

#include "platform/Clock.h"
#include "securechannel/websocket/WebSocketConnectionDelegate.h"
#include "securechannel/websocket/WebSocketSessionDelegate.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace {

// How long a clean close may wait for the peer's close frame before the socket is dropped anyway.
constexpr std::chrono::seconds closeHandshakeTimeout{5};

// RFC 6455, 7.4.1: these codes only report what happened locally and must not be sent in a close frame.
bool isReservedCloseCode(int closeCode)
{
    return closeCode == 1005 || closeCode == Socketra::abnormalClosure || closeCode == 1015;
}

TransportError socketError(const QWebSocket& task, QAbstractSocket::SocketError error)
{
    return TransportError{QStringLiteral("QAbstractSocket"), error, task.errorString(), {}};
}

// The connection closed without an error of the socket: the peer closed it, or Qt did on a protocol violation.
TransportError closed(const QWebSocket& task)
{
    return TransportError{QStringLiteral("QWebSocketProtocol"),
                          task.closeCode(),
                          QStringLiteral("the connection was closed (%1 %2)")
                              .arg(static_cast<int>(task.closeCode()))
                              .arg(task.closeReason()),
                          {}};
}

} // namespace

Socketra::Socketra(QUrl url, WebSocketSessionDelegate* sessionDelegate, Clock& clock, bool connectAutomatically,
                   QObject* parent)
    : QObject(parent), m_sessionDelegate(sessionDelegate), m_clock(clock), m_url(std::move(url))
{
    if (connectAutomatically) {
        // No delegate can be set yet at this point, so an automatic connect makes no
        // webSocketDidConnect report. An owner that needs the report passes false, sets the
        // delegate and then calls connect().
        connect();
    }
}

Socketra::~Socketra()
{
    disconnect(normalClosure);
}

void Socketra::connect()
{
    if (m_isConnected) {
        return;
    }
    auto* task = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A light is only ever reached directly.
    task->setProxy(QNetworkProxy::NoProxy);
    task->setMaxAllowedIncomingMessageSize(maximumIncomingMessageSize);
    task->setMaxAllowedIncomingFrameSize(maximumIncomingMessageSize);
    if (m_url.scheme() == QLatin1String("wss") && m_sessionDelegate != nullptr) {
        task->setSslConfiguration(m_sessionDelegate->sslConfiguration());
    }
    m_task = task;
    m_taskOpen = false;
    // The handlers are in place and m_task is set before open(), so that signals of the new socket
    // find both.
    listen(task);
    task->open(m_url);
    m_isConnected = true;
    if (m_delegate != nullptr) {
        m_delegate->webSocketDidConnect(*this);
    }
}

void Socketra::listen(QWebSocket* task)
{
    QObject::connect(task, &QWebSocket::connected, this, [this, task] { opened(task); });
    QObject::connect(task, &QWebSocket::textMessageReceived, this, [this, task](const QString& message) {
        if (task == m_task && m_isConnected && m_delegate != nullptr) {
            m_delegate->webSocketDidReceiveMessage(*this, message);
        }
    });
    QObject::connect(task, &QWebSocket::binaryMessageReceived, this, [this, task](const QByteArray& message) {
        if (task == m_task && m_isConnected && m_delegate != nullptr) {
            m_delegate->webSocketDidReceiveMessage(*this, message);
        }
    });
    QObject::connect(task, &QWebSocket::pong, this, [this, task] {
        if (task == m_task && m_delegate != nullptr) {
            m_delegate->webSocketDidReceivePong(*this);
        }
    });
    QObject::connect(task, &QWebSocket::sslErrors, this, [this, task](const QList<QSslError>& errors) {
        // Called while the handshake waits: ignoring here lets it go on, anything else ends it with an error.
        if (m_sessionDelegate != nullptr && m_sessionDelegate->acceptsPeerDespite(errors)) {
            task->ignoreSslErrors();
        }
    });
    // A failing socket can emit both an error and a disconnection. The first to reach
    // receiveFailed() ends the connection, so the second adds no further report.
    QObject::connect(
        task, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, task](QAbstractSocket::SocketError error) { receiveFailed(task, socketError(*task, error)); });
    QObject::connect(task, &QWebSocket::disconnected, this, [this, task] { receiveFailed(task, closed(*task)); });
}

void Socketra::opened(QWebSocket* task)
{
    if (task != m_task) {
        return;
    }
    m_taskOpen = true;
    // The list is emptied before the first write, and the frames go out in the order they were
    // sent.
    const QList<Frame> frames = std::exchange(m_framesAwaitingHandshake, {});
    for (const Frame& frame : frames) {
        write(frame.bytes, frame.binary);
    }
}

void Socketra::receiveFailed(QWebSocket* task, const TransportError& error)
{
    if (task != m_task || !m_isConnected) {
        return;
    }
    // The error is reported while the connection still counts as connected, and the disconnection
    // follows from the event loop. A refused handshake thus gives webSocketDidReceiveError, then
    // webSocketDidDisconnect with 1006, if the delegate is still set by then.
    if (m_delegate != nullptr) {
        m_delegate->webSocketDidReceiveError(*this, error);
    }
    // The delegate may have closed the connection itself meanwhile.
    if (task == m_task) {
        disconnect(abnormalClosure);
    }
}

void Socketra::sendString(const QString& string)
{
    send(string.toUtf8(), false);
}

void Socketra::sendData(const QByteArray& data)
{
    send(data, true);
}

void Socketra::send(const QByteArray& frame, bool binary)
{
    if (m_task == nullptr) {
        return;
    }
    if (!m_taskOpen) {
        m_framesAwaitingHandshake.append({frame, binary});
        return;
    }
    write(frame, binary);
}

void Socketra::write(const QByteArray& frame, bool binary)
{
    if (binary) {
        m_task->sendBinaryMessage(frame);
    } else {
        m_task->sendTextMessage(QString::fromUtf8(frame));
    }
}

void Socketra::ping(std::chrono::milliseconds interval)
{
    // Assigning the new timer destroys the earlier one. The timer ends with the connection in
    // disconnect(), so each new connection has to ask for its pings again.
    m_pingTimer = m_clock.createTimer(Timer::Mode::repeating, Qt::PreciseTimer);
    QObject::connect(m_pingTimer.get(), &Timer::timeout, this, qOverload<>(&Socketra::ping));
    m_pingTimer->start(std::max(interval, std::chrono::milliseconds(1)));
}

void Socketra::ping()
{
    if (m_task != nullptr) {
        m_task->ping();
    }
}

void Socketra::disconnect(int closeCode)
{
    if (!m_isConnected && m_task == nullptr) {
        return;
    }
    m_isConnected = false;
    m_framesAwaitingHandshake.clear();
    m_pingTimer.reset();
    if (m_task != nullptr) {
        // m_task is null before the socket is closed. A second disconnect() then returns at its
        // first check, which keeps the report single.
        retire(std::exchange(m_task, nullptr), closeCode);
        m_taskOpen = false;
    }
    // The delegate is looked up when the call runs, not now: an owner that clears it in the
    // meantime hears nothing, and destroying this client cancels the call.
    QTimer::singleShot(0, this, [this, closeCode] {
        if (m_delegate != nullptr) {
            m_delegate->webSocketDidDisconnect(*this, closeCode);
        }
    });
}

void Socketra::retire(QWebSocket* task, int closeCode)
{
    // Cut off first, as abort() and close() can emit signals that would otherwise come back here
    // as a failure.
    QObject::disconnect(task, nullptr, this, nullptr);
    if (task->state() != QAbstractSocket::ConnectedState || isReservedCloseCode(closeCode)) {
        task->abort();
        task->deleteLater();
        return;
    }
    // As a child of this client the socket would be deleted with it, before the close frame could
    // be answered. From here on either the disconnected signal or the five second limit deletes
    // it.
    task->setParent(QCoreApplication::instance());
    QObject::connect(task, &QWebSocket::disconnected, task, &QObject::deleteLater);
    m_clock.singleShot(closeHandshakeTimeout, task, [task] { task->deleteLater(); });
    task->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode));
}
