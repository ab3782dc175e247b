/*
 * Carries device requests over a Socketra client as JSON-RPC and brings the replies back to their
 * completions. send() translates a request, registers it in m_pendingRequests under its id and
 * hands the frame to the socket. Incoming frames take the way back through receive(), which
 * decodes them at once but leaves the handling to a queued call of handleReceivedMessage(), where
 * replies go to the pending requests and notifications to the handler. The socket is replaceable:
 * m_socket is null between connections, while the pending requests stay.
 */
#include "securechannel/websocket/WebSocketDeviceConnection.h"

#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "platform/MainThread.h"
#include "securechannel/jsonrpc/JsonRpcReceivedMessage.h"
#include "securechannel/websocket/DeviceRequestMapping.h"
#include "securechannel/websocket/Socketra.h"
#include "securechannel/websocket/WebSocketTLSSessionDelegate.h"

#include <algorithm>
#include <cmath>

namespace {

// Longer settings gain nothing but an overflow when turned into milliseconds.
constexpr std::chrono::duration<double> longestRequestTimeout = std::chrono::hours(24);

QString textOrNil(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("nil"));
}

} // namespace

QString WebSocketDeviceConnection::errorDomain()
{
    return QStringLiteral("WebSocketDeviceConnection");
}

// Uses the domain of this class rather than that of JSON-RPC, so a caller can tell a request that
// was not sent from one the light answered with an error.
TransportError WebSocketDeviceConnection::notExpressibleError(const QString& reason)
{
    return TransportError{errorDomain(),
                          static_cast<qint64>(ErrorCode::requestNotExpressible),
                          QStringLiteral("the request cannot be sent over the secure channel: %1").arg(reason),
                          {}};
}

// The code and the text come from the light's error unchanged; a debug description, when there is
// one, travels in the user info.
TransportError WebSocketDeviceConnection::transportError(const JsonRpcError& error)
{
    QVariantMap userInfo;
    if (const std::optional<QString> debugDescription = error.debugDescription()) {
        userInfo.insert(QStringLiteral("debugDescription"), *debugDescription);
    }
    return TransportError{JsonRpcError::errorDomain(), error.code(), error.localizedDescription(), userInfo};
}

CertificateResult<std::unique_ptr<WebSocketDeviceConnection>>
WebSocketDeviceConnection::create(QUrl socketURL, const QString& certificatesDirectoryName, Clock& clock,
                                  Preferences preferences, NotificationHandler notificationHandler,
                                  const QString& dataFolder, QObject* parent)
{
    CertificateResult<std::unique_ptr<CertificateManager>> manager =
        CertificateManager::create(certificatesDirectoryName, dataFolder);
    // Without a certificate manager no TLS delegate can be made, so the error goes to the caller
    // and no connection object comes into being.
    if (!manager) {
        return manager.error();
    }
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<WebSocketDeviceConnection>(new WebSocketDeviceConnection(
        std::move(socketURL), std::make_unique<WebSocketTLSSessionDelegate>(manager.take()), clock, preferences,
        std::move(notificationHandler), parent));
}

WebSocketDeviceConnection::WebSocketDeviceConnection(QUrl socketURL,
                                                     std::unique_ptr<WebSocketTLSSessionDelegate> sessionDelegate,
                                                     Clock& clock, Preferences preferences,
                                                     NotificationHandler notificationHandler, QObject* parent)
    : RequestSendable(parent), m_socketURL(std::move(socketURL)), m_urlSessionDelegate(std::move(sessionDelegate)),
      m_clock(clock), m_preferences(preferences), m_notificationHandler(std::move(notificationHandler)),
      m_pendingRequests(clock)
{
}

WebSocketDeviceConnection::~WebSocketDeviceConnection()
{
    // The client is a QObject child and would otherwise be destroyed after the members, the TLS
    // delegate among them. Disconnecting here, while they still exist, leaves its own destructor
    // nothing to close.
    closeSocket(Socketra::normalClosure);
}

void WebSocketDeviceConnection::connect()
{
    if (m_socket != nullptr) {
        return;
    }
    // Automatic connecting is off so that the delegate is set before connect() reports
    // webSocketDidConnect from inside the call; the pings are started by that report.
    m_socket = new Socketra(m_socketURL, m_urlSessionDelegate.get(), m_clock, false, this);
    m_socket->setDelegate(this);
    m_socket->connect();
}

void WebSocketDeviceConnection::closeSocket(int closeCode)
{
    if (m_socket != nullptr) {
        // disconnect() only queues its report, and dropSocket() clears the delegate before it can
        // run. A close from this side therefore does not come back as webSocketDidDisconnect.
        m_socket->disconnect(closeCode);
        dropSocket();
    }
}

void WebSocketDeviceConnection::moveTo(QUrl socketURL)
{
    if (socketURL == m_socketURL) {
        return;
    }
    m_socketURL = std::move(socketURL);
    // Only closes: the new URL is used when connect() is next called.
    closeSocket(Socketra::normalClosure);
}

// Needs a socket; the callers check for one. Once m_socket is null, connect() may make the next
// client although the old one still awaits deletion.
void WebSocketDeviceConnection::dropSocket()
{
    // Socket callbacks may be running on the stack: the client goes once they have returned, and reports nothing
    // more meanwhile.
    m_socket->setDelegate(nullptr);
    m_socket->deleteLater();
    m_socket = nullptr;
}

std::chrono::milliseconds WebSocketDeviceConnection::requestTimeout() const
{
    std::chrono::duration<double> timeout = m_preferences.seconds(DefaultsKey::httpRequestTimeout);
    // Written as a negated comparison so that NaN, which compares false with everything, gets the
    // fallback too. A setting of 3 gives 15000 ms, 4.5 gives 4500 ms, and 100000 is cut to 24
    // hours, 86400000 ms.
    if (!(timeout >= minimumRequestTimeout)) {
        timeout = fallbackRequestTimeout;
    }
    timeout = std::min(timeout, longestRequestTimeout);
    return std::chrono::milliseconds(std::llround(timeout.count() * 1000.0));
}

bool WebSocketDeviceConnection::send(const std::shared_ptr<DeviceRequest>& request, Completion completion)
{
    if (m_socket == nullptr) {
        // The completion runs before send() returns, so a caller must be ready for it inside its
        // own call.
        completion(std::nullopt, std::nullopt, timedOutError());
        return false;
    }
    QString failure;
    const std::optional<JsonRpcRequest> jsonRpcRequest = DeviceRequestMapping::jsonRpcRequest(*request, &failure);
    if (!jsonRpcRequest) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("could not send %1 over websocket: %2").arg(requestDescription(*request), failure));
        completion(std::nullopt, std::nullopt, notExpressibleError(failure));
        return false;
    }
    const QByteArray frame =
        jsonRpcRequest->binary() ? DeviceRequestMapping::binaryFrame(*jsonRpcRequest) : jsonRpcRequest->encoded();
    // Registered before the frame is handed over, so the request is already waiting whatever the
    // socket does next. The timeout also starts here and thus includes any time the frame spends
    // waiting for the opening handshake.
    m_pendingRequests.add(jsonRpcRequest->id().value_or(QString()), request->requestUrl(), requestTimeout(),
                          std::move(completion));

    if (jsonRpcRequest->binary()) {
        m_socket->sendData(frame);
    } else {
        logWillSendRequest(*request, frame);
        m_socket->sendString(QString::fromUtf8(frame));
    }
    // True says that the socket client took the frame, not that it was written: during the
    // handshake it is still held back and is dropped if the handshake fails. The request then ends
    // by its timeout.
    return true;
}

void WebSocketDeviceConnection::webSocketDidConnect(Socketra& connection)
{
    LD_LOG(Default, JsonRpc, QStringLiteral("websocket did connect to %1").arg(connection.url().toDisplayString()));
    // The ping timer belongs to the client and ends with its connection, so every new socket
    // starts its own.
    connection.ping(pingInterval);
}

void WebSocketDeviceConnection::webSocketDidDisconnect(Socketra& connection, int closeCode)
{
    LD_LOG(Default, JsonRpc,
           QStringLiteral("websocket did disconnect from %1 with code %2")
               .arg(connection.url().toDisplayString(), QString::number(closeCode)));
    // A report from a client that is no longer the current one must not drop its successor.
    if (&connection == m_socket) {
        dropSocket();
    }
}

void WebSocketDeviceConnection::webSocketDidReceiveError(Socketra& connection, const TransportError& error)
{
    LD_LOG(Error, JsonRpc,
           QStringLiteral("websocket error from %1: %2").arg(connection.url().toDisplayString(), error.text()));
    // Queued because the client is still inside receiveFailed() and goes on to disconnect itself
    // with 1006. When closeSocket() runs, the client's disconnect() finds nothing left to close,
    // and dropping it is what remains to be done.
    QMetaObject::invokeMethod(
        this, [this] { closeSocket(Socketra::normalClosure); }, Qt::QueuedConnection);
}

void WebSocketDeviceConnection::webSocketDidReceivePong(Socketra& connection)
{
    LD_LOG(Default, JsonRpc,
           QStringLiteral("websocket did receive pong from %1").arg(connection.url().toDisplayString()));
}

void WebSocketDeviceConnection::webSocketDidReceiveMessage(Socketra& connection, const QString& string)
{
    Q_UNUSED(connection)
    LD_LOG(Default, JsonRpc, QStringLiteral("websocket did receive message: %1").arg(string));
    receive(string.toUtf8());
}

void WebSocketDeviceConnection::webSocketDidReceiveMessage(Socketra& connection, const QByteArray& data)
{
    Q_UNUSED(connection)
    LD_LOG(Default, JsonRpc, QStringLiteral("websocket did receive data: %1 bytes").arg(data.size()));
    receive(data);
}

void WebSocketDeviceConnection::receive(const QByteArray& bytes)
{
    // Shared so that the message outlives this call. The queued call is bound to this connection
    // and not to the socket: a reply that arrived just before the socket closed is still handled,
    // and completions run with no socket callback on the stack.
    auto message = std::make_shared<JsonRpcReceivedMessage>(decodeMessage(bytes));
    QMetaObject::invokeMethod(
        this, [this, message] { handleReceivedMessage(*message); }, Qt::QueuedConnection);
}

JsonRpcReceivedMessage WebSocketDeviceConnection::decodeMessage(const QByteArray& bytes)
{
    JsonRpcReceivedMessage message = JsonRpcReceivedMessage::decode(bytes);
    if (message.kind() == JsonRpcReceivedMessage::Kind::Undecodable) {
        LD_LOG(Error, JsonRpc, QStringLiteral("error(s) while decoding JSON-RPC message: %1").arg(message.errors()));
    }
    // An undecodable message is returned as well; handleReceivedMessage() drops it by its kind.
    return message;
}

void WebSocketDeviceConnection::handleReceivedMessage(const JsonRpcReceivedMessage& message)
{
    MainThread::assertMainThread("WebSocketDeviceConnection::handleReceivedMessage");
    switch (message.kind()) {
    case JsonRpcReceivedMessage::Kind::Undecodable:
        return;
    case JsonRpcReceivedMessage::Kind::Request:
        LD_LOG(Error, JsonRpc,
               QStringLiteral("got JSON-RPC request %1 with id %2 from websocket; it answers no request")
                   .arg(textOrNil(message.request()->method()), textOrNil(message.request()->id())));
        return;
    case JsonRpcReceivedMessage::Kind::Notification: {
        const JsonRpcNotification& notification = *message.notification();
        // The method name is mapped to the path of the pushed document; a notification without a
        // known path is logged and goes no further.
        const std::optional<RequestUrl> path = DeviceRequestMapping::requestUrl(notification.method());
        if (!path) {
            LD_LOG(Error, JsonRpc,
                   QStringLiteral("got unknown notification %1 from websocket").arg(textOrNil(notification.method())));
            return;
        }
        LD_LOG(Debug, JsonRpc, QStringLiteral("got notification from websocket: %1").arg(*notification.method()));
        if (m_notificationHandler) {
            m_notificationHandler(*path, notification.paramsJSON());
        }
        return;
    }
    case JsonRpcReceivedMessage::Kind::Response:
        break;
    }
    const JsonRpcResponse& response = *message.response();
    const QString identifier = response.id().value_or(QString());
    if (identifier.isEmpty()) {
        // Only an error reply may lack an id: the light could not tell which request it answers.
        LD_LOG(Error, JsonRpc,
               QStringLiteral("got JSON-RPC error %1 without an id: %2")
                   .arg(QString::number(response.error()->code()), textOrNil(response.error()->message())));
        return;
    }
    if (const std::optional<JsonRpcError>& error = response.error()) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("got error %1 from websocket: %2")
                   .arg(QString::number(error->code()), textOrNil(error->message())));
        // An error reply passes no HTTP response, so the completion sees the light's data together
        // with the error. The completion may add requests or destroy the table, so nothing here
        // uses members afterwards.
        m_pendingRequests.complete(identifier, error->dataJSON(), std::nullopt, transportError(*error));
        return;
    }
    // JSON-RPC has no status codes; 200 is made up here so that callers written for HTTP responses
    // see a success.
    m_pendingRequests.complete(identifier, response.resultJSON(), HttpResponse{200, {}}, std::nullopt);
}
