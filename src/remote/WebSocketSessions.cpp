/*
 * Carries each connection through two lists. A socket waits in m_upgrading from handleConnection()
 * until the WebSocket server yields a session for it in acceptSessions(); the session then stays
 * in m_sessions until its disconnected signal reaches removeSession(). Being taken out of a list
 * is what entitles a handler to delete the object, so a repeated signal does nothing.
 */
#include "remote/WebSocketSessions.h"

#include "foundation/logging/Logger.h"

#include <QTcpSocket>
#include <QWebSocket>

#include <chrono>
#include <utility>

namespace {

QString description(const QWebSocket& session)
{
    return QStringLiteral("%1:%2").arg(session.peerAddress().toString(), QString::number(session.peerPort()));
}

} // namespace

WebSocketSessions::WebSocketSessions(QObject* parent)
    : QObject(parent), m_server(QStringLiteral("Lumidock"), QWebSocketServer::NonSecureMode)
{
    m_server.setHandshakeTimeout(std::chrono::milliseconds(5000));
    connect(&m_server, &QWebSocketServer::newConnection, this, &WebSocketSessions::acceptSessions);
}

WebSocketSessions::~WebSocketSessions()
{
    // The sessions own their sockets: they go before the server they came from.
    const QList<QPointer<QWebSocket>> sessions = std::exchange(m_sessions, {});
    // Both member lists are emptied before their objects are deleted, so a disconnected signal
    // raised by a delete finds no entry and causes neither a second deletion nor a countChanged.
    for (const QPointer<QWebSocket>& session : sessions) {
        delete session.data();
    }
    const QList<QPointer<QTcpSocket>> upgrading = std::exchange(m_upgrading, {});
    for (const QPointer<QTcpSocket>& socket : upgrading) {
        delete socket.data();
    }
}

void WebSocketSessions::handleConnection(QTcpSocket* socket)
{
    // The WebSocket made of it owns it once the upgrade completes, so no parent may delete it as well; until then it
    // is ours, and one that the WebSocket server refuses (it closes it) is deleted here.
    socket->setParent(nullptr);
    m_upgrading.append(socket);
    // Listed and connected before the server gets the socket, so a close during the handshake is
    // noticed too. deleteLater() is needed because the socket is still emitting its signal.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_upgrading.removeAll(socket) > 0) {
            socket->deleteLater();
        }
    });
    m_server.handleConnection(socket);
}

void WebSocketSessions::acceptSessions()
{
    // One signal may stand for several finished upgrades, so the queue is drained until it gives
    // null.
    while (QWebSocket* session = m_server.nextPendingConnection()) {
        session->setParent(this);
        // Its socket is the one from the same peer port (all peers are on 127.0.0.1).
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_upgrading)) {
            if (socket && socket->peerPort() == session->peerPort()) {
                // Without this the handler from handleConnection() would still watch a socket that
                // the session now owns.
                socket->disconnect(this);
                m_upgrading.removeAll(socket);
                // The removal changed the list being walked, so the loop must not go on.
                break;
            }
        }
        if (m_sessions.size() >= maximumSessions) {
            LD_LOG(Error, JsonRpc, QStringLiteral("Too many sessions, refusing: %1").arg(description(*session)));
            // A refused session never enters m_sessions, so removeSession() would ignore it; it
            // needs its own deletion. With 64 open, the 65th ends here.
            connect(session, &QWebSocket::disconnected, session, &QObject::deleteLater);
            session->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many sessions"));
            continue;
        }
        session->setMaxAllowedIncomingMessageSize(maximumMessageSize);
        session->setMaxAllowedIncomingFrameSize(maximumMessageSize);
        connect(session, &QWebSocket::textMessageReceived, this,
                [this, session](const QString& text) { emit textReceived(session, text.toUtf8()); });
        connect(session, &QWebSocket::disconnected, this, [this, session] { removeSession(session); });
        m_sessions.append(session);
        LD_LOG(Info, JsonRpc, QStringLiteral("Session connected: %1").arg(description(*session)));
        emit countChanged();
    }
}

void WebSocketSessions::removeSession(QWebSocket* session)
{
    // Only the call that takes the session out goes on to delete and announce it.
    if (m_sessions.removeAll(session) == 0) {
        return;
    }
    LD_LOG(Info, JsonRpc, QStringLiteral("Session disconnected: %1").arg(description(*session)));
    session->deleteLater();
    emit countChanged();
}

void WebSocketSessions::send(QWebSocket* session, const QByteArray& text)
{
    session->sendTextMessage(QString::fromUtf8(text));
    if (session->bytesToWrite() > maximumUnsentBytes) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("Session does not read its messages, dropping: %1").arg(description(*session)));
        // abort() skips the closing handshake. It can raise disconnected at once, so
        // removeSession() may run before this returns; the object itself lasts until the event
        // loop deletes it.
        session->abort();
    }
}

void WebSocketSessions::broadcast(const QByteArray& text)
{
    // Sending may drop a session, which changes the list.
    const QList<QPointer<QWebSocket>> sessions = m_sessions;
    for (const QPointer<QWebSocket>& session : sessions) {
        if (session) {
            send(session, text);
        }
    }
}

void WebSocketSessions::closeAll()
{
    const QList<QPointer<QWebSocket>> sessions = m_sessions;
    for (const QPointer<QWebSocket>& session : sessions) {
        if (session) {
            session->flush();
            // The list is not cleared here: each session leaves it through removeSession() once it
            // disconnects, hence the walk over a copy.
            session->close(QWebSocketProtocol::CloseCodeGoingAway);
        }
    }
}
