#pragma once

#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpMessages.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;

// The transport of the simulated light: listens on one address and port, accepts a bounded number of connections
// and hands each parsed request on together with the connection that must answer it.
class HttpServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpServer)

public:
    static constexpr int maximumConnections = 64;

    explicit HttpServer(QObject* parent = nullptr);

    // A server on a free port of 127.0.0.1 for a fake service that a test cannot do without, handing the service
    // its requests: one that cannot listen ends the run, naming the service.
    template <typename Service>
    static HttpServer* onLoopback(const char* name, Service* service,
                                  void (Service::*handle)(const QPointer<HttpConnection>&, const HttpRequest&))
    {
        HttpServer* server = listeningOnLoopback(name, service);
        connect(server, &HttpServer::requestReceived, service, handle);
        return server;
    }

    // Port 0 takes any free port; serverPort() then tells which.
    bool listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    QHostAddress serverAddress() const;
    quint16 serverPort() const;
    QString errorString() const;

    // Resets every open connection; the server keeps listening.
    void dropConnections();

    // Connections accepted since the server was made, and those open now.
    int acceptedConnectionCount() const { return m_acceptedConnections; }
    int openConnectionCount() const;
    // Whether connections stay open after an answer when the client asks; when not, every answer says
    // "Connection: close" and closes, as some embedded servers do.
    void setKeepsConnections(bool keeps) { m_keepsConnections = keeps; }

signals:
    void requestReceived(const QPointer<HttpConnection>& connection, const HttpRequest& request);

private:
    static HttpServer* listeningOnLoopback(const char* name, QObject* parent);
    void acceptPending();

    QTcpServer* m_server;
    int m_acceptedConnections = 0;
    bool m_keepsConnections = true;
};
