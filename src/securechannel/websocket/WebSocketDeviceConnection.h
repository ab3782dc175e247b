#pragma once

#include "foundation/config/Preferences.h"
#include "foundation/requests/RequestSendable.h"
#include "securechannel/certificates/CertificateManager.h"
#include "securechannel/websocket/PendingRequests.h"
#include "securechannel/websocket/WebSocketConnectionDelegate.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class JsonRpcError;
class JsonRpcReceivedMessage;
class Socketra;
class WebSocketTLSSessionDelegate;

// The connection of a light reached over a TLS WebSocket: it carries the light's device requests as JSON-RPC,
// matches the replies to them by id and hands the documents the light pushes to the light.
//
// The socket comes and goes: connect() makes one when there is none, and an error or a disconnection drops it; the
// connection never reconnects by itself (the light calls connect() again when it next needs the channel). Sending
// without a socket fails at once. Pending requests (see PendingRequests) belong to the connection, not to the
// socket: each ends exactly once, by its reply (which may come over a later socket) or by its own timeout
// ("httpRequestTimeout" seconds, 15 when that is below 4, on the clock). A message that carries a "method" is the
// light's own request, never a reply.
//
// Completions: a result gives its JSON bytes and a response with status 200; an error reply gives the error's data
// bytes and the JsonRpcError as a TransportError of its domain and code; a timeout, or a send without a socket,
// gives timedOutError(). Everything runs on the main thread.
class WebSocketDeviceConnection final : public RequestSendable, private WebSocketConnectionDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebSocketDeviceConnection)

public:
    // Takes the path of a pushed document and the notification's parameters as JSON bytes.
    using NotificationHandler = std::function<void(RequestUrl path, const std::optional<QByteArray>& data)>;

    static constexpr std::chrono::seconds pingInterval{30};
    // A "httpRequestTimeout" below the minimum (or no number) gives the fallback.
    static constexpr std::chrono::duration<double> minimumRequestTimeout{4.0};
    static constexpr std::chrono::duration<double> fallbackRequestTimeout{15.0};

    // The user info key that marks a JSON-RPC timeout, with the value true.
    static QString timedOutKey() { return PendingRequests::timedOutKey(); }
    static TransportError timedOutError() { return PendingRequests::timedOutError(); }

    // The domain of requests that cannot be sent over the channel at all.
    static QString errorDomain();
    enum class ErrorCode { requestNotExpressible = 1 };

    // Fails with the certificate manager's error when the authority in the folder `certificatesDirectoryName` of
    // `dataFolder` cannot be loaded or made. Does not connect. The clock and the preferences' store outlive the
    // connection; every request's timeout follows "httpRequestTimeout" as it stands when the request is sent.
    static CertificateResult<std::unique_ptr<WebSocketDeviceConnection>>
    create(QUrl socketURL, const QString& certificatesDirectoryName, Clock& clock, Preferences preferences,
           NotificationHandler notificationHandler, const QString& dataFolder = CertificateManager::defaultDataFolder(),
           QObject* parent = nullptr);

    // Closes the socket with 1000; pending requests end without their completions.
    ~WebSocketDeviceConnection() override;

    const QUrl& socketURL() const { return m_socketURL; }

    // The current socket, or null.
    Socketra* socket() const { return m_socket; }

    // Opens a socket unless one exists.
    void connect();

    // Closes the socket with the code and drops it; how the light and the device manager end the channel.
    void closeSocket(int closeCode);
    // The light is reached at another URL now (another address of it): the next socket goes there. An open socket is
    // closed, as it leads to where the light was; pending requests stay, as for any lost socket.
    void moveTo(QUrl socketURL);

    // True when a frame was handed to the socket. Without a socket, or for a request that cannot be expressed,
    // the completion runs at once and the answer is false.
    bool send(const std::shared_ptr<DeviceRequest>& request, Completion completion) override;

private:
    WebSocketDeviceConnection(QUrl socketURL, std::unique_ptr<WebSocketTLSSessionDelegate> sessionDelegate,
                              Clock& clock, Preferences preferences, NotificationHandler notificationHandler,
                              QObject* parent);

    void webSocketDidConnect(Socketra& connection) override;
    void webSocketDidDisconnect(Socketra& connection, int closeCode) override;
    void webSocketDidReceiveError(Socketra& connection, const TransportError& error) override;
    void webSocketDidReceivePong(Socketra& connection) override;
    void webSocketDidReceiveMessage(Socketra& connection, const QString& string) override;
    void webSocketDidReceiveMessage(Socketra& connection, const QByteArray& data) override;

    void receive(const QByteArray& bytes);
    static JsonRpcReceivedMessage decodeMessage(const QByteArray& bytes);
    void handleReceivedMessage(const JsonRpcReceivedMessage& message);

    std::chrono::milliseconds requestTimeout() const;
    void dropSocket();

    static TransportError transportError(const JsonRpcError& error);
    static TransportError notExpressibleError(const QString& reason);

    QUrl m_socketURL;
    std::unique_ptr<WebSocketTLSSessionDelegate> m_urlSessionDelegate;
    Clock& m_clock;
    Preferences m_preferences;
    NotificationHandler m_notificationHandler;
    Socketra* m_socket = nullptr;
    PendingRequests m_pendingRequests;
};
