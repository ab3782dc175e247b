/*
 * Accepts TCP connections up to a limit, wraps each accepted socket in an HttpConnection and
 * passes its parsed requests on through one signal. The server keeps no list of connections: it
 * finds them among its direct QObject children, both to count and to drop them.
 */
#include "tests/support/lightsim/HttpServer.h"

#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/LightSimLog.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

HttpServer::HttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::acceptPending);
}

HttpServer* HttpServer::listeningOnLoopback(const char* name, QObject* parent)
{
    auto* server = new HttpServer(parent);
    // Port 0 lets parallel test runs each get a port of their own.
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qFatal("%s cannot listen: %s", name, qPrintable(server->errorString()));
    }
    return server;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

void HttpServer::close()
{
    // Closing a QTcpServer only stops it listening; accepted connections live on until they are
    // dropped as well.
    m_server->close();
    dropConnections();
}

bool HttpServer::isListening() const
{
    return m_server->isListening();
}

QHostAddress HttpServer::serverAddress() const
{
    return m_server->serverAddress();
}

quint16 HttpServer::serverPort() const
{
    return m_server->serverPort();
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

void HttpServer::dropConnections()
{
    // findChildren() returns a finished list, so a change to the children during the loop does not
    // disturb it.
    for (HttpConnection* connection : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
        connection->drop();
    }
}

int HttpServer::openConnectionCount() const
{
    const QList<HttpConnection*> connections = findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    // Connections that are closed but not yet deleted are still children; isOpen() keeps them from
    // taking up a place.
    return static_cast<int>(std::count_if(connections.cbegin(), connections.cend(),
                                          [](const HttpConnection* connection) { return connection->isOpen(); }));
}

void HttpServer::acceptPending()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained
    // until it yields null.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (openConnectionCount() >= maximumConnections) {
            qCInfo(lightSimLog) << "refused a connection: too many open";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Refused sockets are not counted: with 64 open, the next one is aborted above.
        ++m_acceptedConnections;
        auto* connection = new HttpConnection(socket, m_keepsConnections, this);
        connect(connection, &HttpConnection::requestReceived, this, [this, connection](const HttpRequest& request) {
            // The QPointer turns null if the connection is deleted before a receiver gets to
            // answer.
            emit requestReceived(QPointer<HttpConnection>(connection), request);
        });
    }
}
