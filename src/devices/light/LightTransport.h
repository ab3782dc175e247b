#pragma once

#include "devices/discovery/NetService.h"
#include "devices/light/UploadBackoff.h"
#include "foundation/requests/DeviceRequest.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class HTTPDeviceConnection;
class LightDevice;
class RequestSendable;
class USBDevice;
class USBDeviceConnection;
class WebSocketDeviceConnection;

// How a light is reached: plain HTTP for a light found by DNS-SD, the secure WebSocket channel where its class speaks
// it, framed requests on the HID device of a light attached by USB. It forms the root URL of the light's requests
// and makes each connection on first use; what the light pushes over the channel or as USB reports goes back to the
// light's handleReceivedData().
//
// Main thread only. Outstanding requests end with their connection, without calling back into the light.
class LightTransport final {
public:
    LightTransport(LightDevice& light, std::optional<NetService> bonjourService, std::shared_ptr<USBDevice> usbDevice);
    ~LightTransport();
    LightTransport(const LightTransport&) = delete;
    LightTransport& operator=(const LightTransport&) = delete;

    const std::optional<NetService>& bonjourService() const { return m_bonjourService; }
    const std::shared_ptr<USBDevice>& usbDevice() const { return m_usbDevice; }
    HTTPDeviceConnection* httpConnection() const { return m_httpConnection.get(); }
    USBDeviceConnection* usbConnection() const { return m_usbConnection.get(); }
    WebSocketDeviceConnection* webSocketConnection() const { return m_webSocketConnection.get(); }

    // See LightDevice for these.
    QString internalName() const;
    std::optional<QString> baseURL(bool webSockets) const;
    std::optional<QString> ipAddress() const;
    // Nothing (logged) without a base URL or when no valid URL can be formed.
    std::shared_ptr<DeviceRequest> createRequest(const std::optional<QString>& base, RequestMethod method,
                                                 RequestUrl path, std::optional<QByteArray> data) const;
    RequestSendable* deviceConnection();
    bool startWebSocketConnection();
    void closeWebSocketConnection();
    // Ends the outstanding HTTP requests of a light that went away.
    void cancelHttpRequests();
    // Takes the addresses discovery resolved the service to now: the next connections go there. False when they are
    // those the light had (or it has no service).
    bool reachAt(const QList<QHostAddress>& addresses);

private:
    std::optional<QString> formBaseURL(bool webSockets) const;
    // The address discovery resolved the light's host name to, which its connections go to.
    std::optional<QHostAddress> resolvedAddress() const;
    // The secure channel's URL: the base URL with the resolved address as its host, unless that address has a zone.
    QUrl socketURL() const;
    // "http://usb-<location in hex>": never reaches a network, the connection sends only the path and query.
    QString usbBaseURL() const;
    RequestSendable* usbDeviceConnection();

    LightDevice& m_light;
    std::optional<NetService> m_bonjourService;
    std::unique_ptr<HTTPDeviceConnection> m_httpConnection;
    std::shared_ptr<USBDevice> m_usbDevice;
    // Declared after the device it talks to, so that it ends first.
    std::unique_ptr<USBDeviceConnection> m_usbConnection;
    std::unique_ptr<WebSocketDeviceConnection> m_webSocketConnection;
    // Spaces the attempts to make the secure channel while it cannot be made.
    UploadBackoff m_webSocketCreationBackoff;
    // Every poll of the update tick makes a request: its base URL (for the one scheme asked for) and the URL of each
    // path are formed once, since neither the service nor the device changes. The URLs are those of one base.
    mutable std::optional<std::pair<bool, std::optional<QString>>> m_baseURL;
    mutable QString m_requestBase;
    mutable std::map<RequestUrl, QUrl> m_requestURLs;
};
