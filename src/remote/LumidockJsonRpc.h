#pragma once

#include "devices/manager/DeviceManagerClient.h"
#include "remote/RemoteMethods.h"
#include "remote/RemoteProtocolHandler.h"

#include <QObject>

#include <memory>

class Clock;
class DeviceManager;
class HandshakeFront;
class JsonRpcNotification;
class QWebSocket;
class WebSocketSessions;

// The local control server: other programs on this computer list the lights, read and change them and follow their
// changes through JSON-RPC 2.0 over a WebSocket on 127.0.0.1, on the first free port of 1804 to 1813.
//
// Not created -> listening -> released. Releasing it (the services stop) and the program's end announce
// "applicationClosing" to every session before the sockets close. While a session is open it asks the device
// manager for fresh device state, and it turns the manager's device events into notifications; nothing is built
// while no session is open.
//
// Everything runs on the main thread: the handshake front, the sessions, the protocol handler and the lights.
class LumidockJsonRpc final : public QObject, public DeviceManagerClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockJsonRpc)

public:
    // Consecutive ports to try, from the first.
    struct Ports {
        quint16 first;
        int count;
    };
    // Where other programs look for the server.
    static constexpr Ports listeningPorts{1804, 10};

    // A listening server on the first free port of the given ones (port 0: any free port; the program uses
    // `listeningPorts`), or nothing for another revision than 1 or when none of the ports opens ("Failed to create
    // Websocket"). The manager and the clock outlive the server. Script scenes among the favourites report the
    // colours the source derives.
    static std::unique_ptr<LumidockJsonRpc> create(int interfaceRevision, DeviceManager& manager, Clock& clock,
                                                   Ports ports, RemoteRecords::SceneColors sceneColors = {});
    ~LumidockJsonRpc() override;

    quint16 port() const;
    qsizetype sessionCount() const;

    // Tells every session that the application closes; the server keeps listening.
    void applicationWillTerminate();
    // One text frame with the notification to every session; nothing is encoded while none is open.
    void sendNotification(const JsonRpcNotification& notification);

    // DeviceManagerClient
    bool needsDeviceUpdates() const override;
    void deviceEvent(DeviceEvent event, LightDevice* device) override;

private:
    LumidockJsonRpc(DeviceManager& manager, Clock& clock, RemoteMethods::ApplicationInfo info,
                    RemoteRecords::SceneColors sceneColors);
    void handleText(QWebSocket* session, const QByteArray& text);

    HandshakeFront* m_front;
    WebSocketSessions* m_sessions;
    RemoteRecords::SceneColors m_sceneColors;
    RemoteMethods m_methods;
    RemoteProtocolHandler m_handler;
};
