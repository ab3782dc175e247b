#pragma once

#include "tests/support/lightsim/LightState.h"

#include "foundation/json/JsonCoding.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

class QWebSocket;
class QWebSocketServer;
class SimulatedLight;
struct Fault;
struct HttpRequest;
struct SecureLightCredentials;

// The secure side of a simulated light: a TLS WebSocket server that presents the light's server identity, demands
// a client certificate from the root it was given, and speaks the light's API as JSON-RPC (see LightJsonRpc).
// Requests go through the light like its HTTP requests do: they are numbered and recorded, the fault script can
// stall, silence or spoil their answers (so replies come out of order when a test scripts it), and they act on the
// same documents. A document the test changes by hand is pushed to every client as a notification.
class SecureLightEndpoint final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecureLightEndpoint)

public:
    static constexpr int maximumClients = 8;
    static constexpr quint64 maximumMessageSize = 1024 * 1024;

    SecureLightEndpoint(SimulatedLight& light, const SecureLightCredentials& credentials, QObject* parent = nullptr);
    ~SecureLightEndpoint() override;

    // Port 0 takes any free port.
    bool listen(const QHostAddress& address, quint16 port);
    void close();
    QUrl url() const; // "wss://127.0.0.N:port"
    QString errorString() const;

    int clientCount() const;

    // Pushes the document to every client; documents without a notification are not pushed.
    void notify(LightDocument document, const Json& value);

    // Sends a frame as it is to every client, for tests of what a broken light may send.
    void sendText(const QByteArray& text);
    void sendBinary(const QByteArray& bytes);

    // Cuts every client off without a close frame, as a light that restarts.
    void dropConnections();

    // How each client that has gone ended, in order: the code of the close frame it sent, or none when it went
    // without one.
    const QList<std::optional<int>>& closings() const { return m_closings; }
    // The host each client named in its opening handshake (its Host header), in the order they came.
    const QList<QByteArray>& handshakeHosts() const { return m_handshakeHosts; }

signals:
    void clientConnected();
    void clientClosed(std::optional<int> closeCode);

private:
    void acceptPending();
    void receiveText(QWebSocket* socket, const QString& text);
    void receiveBinary(QWebSocket* socket, const QByteArray& frame);
    void forward(QWebSocket* socket, const Json& id, const HttpRequest& request);
    void finish(QWebSocket* socket);
    QList<QWebSocket*> clients() const;

    static void sendSpoiled(QWebSocket& socket, const QByteArray& reply, const Fault& fault);

    SimulatedLight& m_light;
    QWebSocketServer* m_server;
    QList<std::optional<int>> m_closings;
    QList<QByteArray> m_handshakeHosts;
    int m_firmwareFrames = 0;
};
