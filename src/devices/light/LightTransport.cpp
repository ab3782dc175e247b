#include "devices/light/LightTransport.h"

#include "devices/http/HTTPDeviceConnection.h"
#include "devices/light/LightDevice.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "securechannel/websocket/Socketra.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "usb/connection/USBDeviceConnection.h"
#include "usb/hid/USBDevice.h"

#include <QPointer>
#include <QUrl>

namespace {

// A service of another type than the lights' own (the home-automation one) serves the API on this port.
constexpr int otherServiceTypePort = 9123;

} // namespace

LightTransport::LightTransport(LightDevice& light, std::optional<NetService> bonjourService,
                               std::shared_ptr<USBDevice> usbDevice)
    : m_light(light), m_bonjourService(std::move(bonjourService)), m_usbDevice(std::move(usbDevice))
{
}

LightTransport::~LightTransport()
{
    // Outstanding requests end with the connection, without calling back into a light that is going away.
    m_httpConnection.reset();
    closeWebSocketConnection();
}

std::optional<QString> LightTransport::baseURL(bool webSockets) const
{
    if (!m_baseURL || m_baseURL->first != webSockets) {
        m_baseURL.emplace(webSockets, formBaseURL(webSockets));
    }
    return m_baseURL->second;
}

std::optional<QString> LightTransport::formBaseURL(bool webSockets) const
{
    if (m_usbDevice) {
        return usbBaseURL();
    }
    if (!m_bonjourService || m_bonjourService->hostName().isEmpty() || m_bonjourService->port() <= 0) {
        return std::nullopt;
    }
    const int port =
        m_bonjourService->type() == QLatin1String("_vlb._tcp.") ? m_bonjourService->port() : otherServiceTypePort;
    QString scheme = QStringLiteral("http");
    if (webSockets) {
        scheme = port == 80 ? QStringLiteral("ws") : QStringLiteral("wss");
    }
    // The host name comes from the network: it is set as a host, so it can never reach into the path or the port.
    QUrl url;
    url.setScheme(scheme);
    url.setHost(m_bonjourService->hostName(), QUrl::StrictMode);
    url.setPort(port);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QHostAddress> LightTransport::resolvedAddress() const
{
    if (!m_bonjourService || m_bonjourService->addresses().isEmpty()) {
        return std::nullopt;
    }
    return m_bonjourService->addresses().constFirst();
}

std::optional<QString> LightTransport::ipAddress() const
{
    if (const std::optional<QHostAddress> address = resolvedAddress()) {
        return address->toString();
    }
    return std::nullopt;
}

QString LightTransport::internalName() const
{
    if (m_bonjourService) {
        return m_bonjourService->name();
    }
    return m_usbDevice ? m_usbDevice->name() : QString();
}

std::shared_ptr<DeviceRequest> LightTransport::createRequest(const std::optional<QString>& base, RequestMethod method,
                                                             RequestUrl path, std::optional<QByteArray> data) const
{
    if (!base) {
        LD_LOG(Error, Network, QStringLiteral("baseURL not set (for creating URL from %1)").arg(rawValue(path)));
        return nullptr;
    }
    if (*base != m_requestBase) {
        m_requestBase = *base;
        m_requestURLs.clear();
    }
    auto made = m_requestURLs.find(path);
    if (made == m_requestURLs.end()) {
        const QString text = *base + rawValue(path);
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            LD_LOG(Error, Network, QStringLiteral("could not create URL from %1").arg(text));
            return nullptr;
        }
        made = m_requestURLs.emplace(path, url).first;
    }
    return std::make_shared<DeviceRequest>(method, made->second, std::move(data));
}

RequestSendable* LightTransport::deviceConnection()
{
    if (m_usbDevice) {
        return usbDeviceConnection();
    }
    if (m_light.supportsWebSockets() && startWebSocketConnection() && m_webSocketConnection) {
        return m_webSocketConnection.get();
    }
    // Network lights speak plain HTTP; the connection lives as long as the light.
    if (!m_httpConnection) {
        // To the address discovery resolved: looking the host name up again would only repeat what discovery did,
        // and would hold up the program's end for a light that has just left.
        m_httpConnection =
            std::make_unique<HTTPDeviceConnection>(m_light.preferences(), m_light.clock(), resolvedAddress());
    }
    return m_httpConnection.get();
}

bool LightTransport::startWebSocketConnection()
{
    if (m_webSocketConnection) {
        // Does nothing while a socket exists; otherwise opens a new one for the channel that lost it.
        m_webSocketConnection->connect();
        return true;
    }
    const std::optional<QString> folder = m_light.certificatesDirectoryName();
    const QUrl url = socketURL();
    if (!url.isValid() || !folder) {
        return false;
    }
    // The channel stays this light's transport while it cannot be made, but making it loads the authority from
    // disk: it is tried again only after a growing pause, and the reason is logged once per run of failures.
    const Clock::TimePoint now = m_light.clock().now();
    if (m_webSocketCreationBackoff.isWaiting(now)) {
        return true;
    }
    QPointer<LightDevice> light(&m_light);
    CertificateResult<std::unique_ptr<WebSocketDeviceConnection>> created =
        WebSocketDeviceConnection::create(url, *folder, m_light.clock(), m_light.preferences(),
                                          [light](RequestUrl path, const std::optional<QByteArray>& data) {
                                              if (light) {
                                                  light->handleReceivedData(path, data, ReceivedDataSource::webSocket);
                                              }
                                          });
    if (!created) {
        if (m_webSocketCreationBackoff.failures() == 0) {
            const CertificateError& error = created.error();
            const TransportError shown{error.domain(), error.code(), error.localizedDescription(), {}};
            LD_LOG(Error, JsonRpc,
                   QStringLiteral("could not create WebSocket device connection: %1").arg(shown.text()));
        }
        m_webSocketCreationBackoff.recordFailure(now, false);
        return true;
    }
    m_webSocketCreationBackoff.reset();
    m_webSocketConnection = created.take();
    m_webSocketConnection->connect();
    return true;
}

QUrl LightTransport::socketURL() const
{
    const std::optional<QString> base = m_light.baseURL();
    QUrl url = base ? QUrl(*base, QUrl::StrictMode) : QUrl();
    // To the address discovery resolved, as the plain connection goes. The socket would look the name up again, which
    // holds up the program's end for a light that has just left (Qt waits for every lookup under way), and it offers
    // no way to name the host in its handshake apart from the one it connects to: so the handshake names the
    // address. Not a link-local one, though: that is usable only with its zone, the interface of this host it was
    // found on, which means nothing to the light and which a light that checks the handshake's host may refuse. A
    // light found there is reached by its host name, which the system's resolver gives with the interface. The
    // light's certificate names no host, so the check of it is the same either way.
    const std::optional<QHostAddress> address = resolvedAddress();
    if (address && address->scopeId().isEmpty() && url.isValid()) {
        url.setHost(address->toString());
    }
    return url;
}

bool LightTransport::reachAt(const QList<QHostAddress>& addresses)
{
    if (!m_bonjourService || addresses.isEmpty() || m_bonjourService->addresses() == addresses) {
        return false;
    }
    m_bonjourService->setAddresses(addresses);
    if (m_httpConnection) {
        m_httpConnection->reachAt(resolvedAddress());
    }
    if (m_webSocketConnection) {
        m_webSocketConnection->moveTo(socketURL());
    }
    return true;
}

void LightTransport::closeWebSocketConnection()
{
    if (m_webSocketConnection) {
        m_webSocketConnection->closeSocket(Socketra::normalClosure);
    }
    m_webSocketConnection.reset();
}

void LightTransport::cancelHttpRequests()
{
    if (m_httpConnection) {
        m_httpConnection->cancelAllRequests();
    }
}

QString LightTransport::usbBaseURL() const
{
    return QStringLiteral("http://usb-%1").arg(static_cast<quint32>(m_usbDevice->id()), 0, 16);
}

RequestSendable* LightTransport::usbDeviceConnection()
{
    if (!m_usbConnection) {
        // Set here rather than at construction, where a product class's timeout cannot be asked for yet; this is
        // still before the light's first request.
        m_usbDevice->setResponseTimeout(m_light.usbResponseTimeout());
        QPointer<LightDevice> light(&m_light);
        m_usbConnection = std::make_unique<USBDeviceConnection>(
            m_usbDevice, m_light.clock(), [light](RequestUrl url, const QByteArray& json) {
                if (light) {
                    light->handleReceivedData(url, json, ReceivedDataSource::usb);
                }
            });
    }
    return m_usbConnection.get();
}
