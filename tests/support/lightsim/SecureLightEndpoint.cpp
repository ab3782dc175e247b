/*
 * Runs a TLS WebSocket server and carries requests between its clients and the light.
 * acceptPending() makes each admitted socket a direct child of the endpoint, and that child list
 * is the register of clients that counting, broadcasting and cutting off walk. Text and binary
 * frames are parsed into requests and meet in forward(), which gives the light a callback that
 * writes the reply, at once or later. finish() records how a socket ended and defers its deletion.
 */
#include "tests/support/lightsim/SecureLightEndpoint.h"

#include "tests/support/lightsim/FaultScript.h"
#include "tests/support/lightsim/LightJsonRpc.h"
#include "tests/support/lightsim/LightSimLog.h"
#include "tests/support/lightsim/SecureLightCredentials.h"
#include "tests/support/lightsim/ServerUrl.h"
#include "tests/support/lightsim/SimulatedLight.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// Set on a client socket once its peer's close frame has arrived (Qt answers it before the socket goes).
const char* const closeFrameProperty = "lightsimCloseFrame";

// Neither JSON nor a text frame.
const QByteArray garbageFrame = QByteArray::fromHex("00fffe7b22ba");

} // namespace

SecureLightEndpoint::SecureLightEndpoint(SimulatedLight& light, const SecureLightCredentials& credentials,
                                         QObject* parent)
    : QObject(parent), m_light(light),
      m_server(new QWebSocketServer(QStringLiteral("Simulated light"), QWebSocketServer::SecureMode, this))
{
    // Only the root the light was given counts for its clients, as on a light: no system authorities.
    QSslConfiguration configuration;
    configuration.setLocalCertificateChain(credentials.certificateChain);
    configuration.setPrivateKey(credentials.privateKey);
    configuration.setCaCertificates(credentials.trustedRoots);
    // On a server socket Qt's default mode merely asks for a client certificate; VerifyPeer makes
    // the handshake fail without a valid one.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_server->setSslConfiguration(configuration);
    m_server->setProxy(QNetworkProxy::NoProxy);
    connect(m_server, &QWebSocketServer::newConnection, this, &SecureLightEndpoint::acceptPending);
    connect(m_server, &QWebSocketServer::sslErrors, this, [](const QList<QSslError>& errors) {
        for (const QSslError& error : errors) {
            qCInfo(lightSimLog).noquote() << "refused a TLS client:" << error.errorString();
        }
    });
}

SecureLightEndpoint::~SecureLightEndpoint() = default;

bool SecureLightEndpoint::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

void SecureLightEndpoint::close()
{
    // The adopted sockets no longer belong to the server, so closing it leaves them open; they are
    // cut once no new client can come in.
    m_server->close();
    dropConnections();
}

QUrl SecureLightEndpoint::url() const
{
    return serverUrl(QStringLiteral("wss"), m_server->serverAddress(), m_server->serverPort());
}

QString SecureLightEndpoint::errorString() const
{
    return m_server->errorString();
}

int SecureLightEndpoint::clientCount() const
{
    return static_cast<int>(clients().size());
}

QList<QWebSocket*> SecureLightEndpoint::clients() const
{
    QList<QWebSocket*> open;
    for (QWebSocket* socket : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
        // A socket that is closing, or waiting for its deferred deletion, is still a child;
        // without this test it would count against the limit.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            open.append(socket);
        }
    }
    return open;
}

void SecureLightEndpoint::notify(LightDocument document, const Json& value)
{
    if (const std::optional<QByteArray> notification = LightJsonRpc::notification(document, value)) {
        sendText(*notification);
    }
}

void SecureLightEndpoint::sendText(const QByteArray& text)
{
    for (QWebSocket* socket : clients()) {
        socket->sendTextMessage(QString::fromUtf8(text));
    }
}

void SecureLightEndpoint::sendBinary(const QByteArray& bytes)
{
    for (QWebSocket* socket : clients()) {
        socket->sendBinaryMessage(bytes);
    }
}

void SecureLightEndpoint::dropConnections()
{
    // Takes the whole child list rather than clients(), to reach sockets still in their closing
    // handshake too. Since finish() defers deletion, the pointers stay valid if abort() reports
    // the disconnection at once.
    for (QWebSocket* socket : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
    }
}

void SecureLightEndpoint::acceptPending()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // The new socket is not yet a child, so it is not counted: with 7 open it becomes the
        // eighth, with 8 open it is refused. A refused one has no handlers connected and leaves no
        // entry in handshakeHosts() or closings().
        if (clientCount() >= maximumClients) {
            qCInfo(lightSimLog) << "refused a secure client: too many open";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_handshakeHosts.append(socket->request().rawHeader("Host"));
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(maximumMessageSize);
        socket->setMaxAllowedIncomingFrameSize(maximumMessageSize);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { receiveText(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray& frame) { receiveBinary(socket, frame); });
        connect(socket, &QWebSocket::aboutToClose, socket, [socket] { socket->setProperty(closeFrameProperty, true); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { finish(socket); });
        emit clientConnected();
    }
}

void SecureLightEndpoint::receiveText(QWebSocket* socket, const QString& text)
{
    const LightJsonRpc::Reading reading = LightJsonRpc::readText(text.toUtf8());
    if (!reading.incoming) {
        qCInfo(lightSimLog).noquote() << "refused a JSON-RPC frame:" << text.left(200);
        socket->sendTextMessage(QString::fromUtf8(reading.errorReply));
        return;
    }
    forward(socket, reading.incoming->id, reading.incoming->request);
}

// The number runs across all clients and goes up before the frame is checked: if the first frame
// is refused, it is answered as "firmware-data-1" and the next one as "firmware-data-2". A refused
// frame never reaches the light, so it is not recorded.
void SecureLightEndpoint::receiveBinary(QWebSocket* socket, const QByteArray& frame)
{
    // A firmware piece names no request, so the light answers it under an id of its own.
    const Json id = JsonCoding::toStdString(QStringLiteral("firmware-data-%1").arg(++m_firmwareFrames));
    const std::optional<HttpRequest> request = LightJsonRpc::readFirmwareFrame(frame);
    if (!request) {
        socket->sendTextMessage(QString::fromUtf8(
            LightJsonRpc::reply(id, {400, {}}, QStringLiteral("a firmware frame needs its 4-byte offset"))));
        return;
    }
    forward(socket, id, *request);
}

void SecureLightEndpoint::forward(QWebSocket* socket, const Json& id, const HttpRequest& request)
{
    // A stalled answer can come after finish() has let the socket go; the pointer is null by then.
    // The callback keeps its own copy of the id, so replies sent out of order still match their
    // requests.
    const QPointer<QWebSocket> client(socket);
    m_light.exchange(
        QPointer<QObject>(socket), request,
        [client, id](const LightHttpResponse& response, const QString& rejection, const std::optional<Fault>& spoil) {
            if (client.isNull()) {
                return;
            }
            const QByteArray reply = LightJsonRpc::reply(id, response, rejection);
            if (spoil) {
                sendSpoiled(*client, reply, *spoil);
            } else {
                client->sendTextMessage(QString::fromUtf8(reply));
            }
        });
}

void SecureLightEndpoint::sendSpoiled(QWebSocket& socket, const QByteArray& reply, const Fault& fault)
{
    switch (fault.kind) {
    case Fault::Kind::Reset:
    case Fault::Kind::Drop:
        socket.abort();
        return;
    case Fault::Kind::Oversized: {
        // The reply with a padding member that makes the frame exactly `size` bytes long.
        const QByteArray open = reply.chopped(1) + ",\"padding\":\"";
        const QByteArray close = "\"}";
        // For the 8-byte reply {"id":1}, open has 19 bytes and close 2, so a size of 100 takes 79
        // padding bytes. A size below 21 gives no padding and a 21-byte frame. The chopped byte
        // has to be the reply's closing brace.
        const qsizetype padding = qMax<qsizetype>(0, fault.size - open.size() - close.size());
        socket.sendTextMessage(QString::fromUtf8(open + QByteArray(padding, 'x') + close));
        return;
    }
    case Fault::Kind::Truncated:
        socket.sendTextMessage(QString::fromUtf8(reply.first(reply.size() / 2)));
        return;
    case Fault::Kind::Garbage:
        socket.sendBinaryMessage(garbageFrame);
        return;
    case Fault::Kind::Status:
    case Fault::Kind::Stall:
    case Fault::Kind::Silence:
        socket.sendTextMessage(QString::fromUtf8(reply));
        return;
    }
}

void SecureLightEndpoint::finish(QWebSocket* socket)
{
    // closeCode() returns a code even when no close frame came, so the property decides whether it
    // counts.
    const std::optional<int> closeCode = socket->property(closeFrameProperty).toBool()
                                             ? std::optional<int>(static_cast<int>(socket->closeCode()))
                                             : std::nullopt;
    // Recorded before the signal, so that a slot of clientClosed() already finds this ending in
    // closings().
    m_closings.append(closeCode);
    socket->deleteLater();
    emit clientClosed(closeCode);
}
