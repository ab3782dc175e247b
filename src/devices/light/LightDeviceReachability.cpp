#include "devices/light/LightDeviceReachability.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"

#include "devices/pinger/SocketAddress.h"
#include "foundation/logging/Logger.h"

LightDeviceReachability::LightDeviceReachability(LightDevice& light) : m_light(light) {}

LightDeviceReachability::~LightDeviceReachability() = default;

void LightDeviceReachability::startPinger(const std::optional<NetService>& service)
{
    if (!service) {
        return;
    }
    // The service's own name and first address, read directly: this runs while the light is being constructed.
    // The pinger reports from the event loop only, so its delegate calls find the whole light.
    const std::optional<QByteArray> address = pingedAddress(*service);
    std::optional<QString> hostName;
    if (!service->hostName().isEmpty()) {
        hostName = service->hostName();
    }
    // The light's name is read as the pinger logs, from the event loop: the light is whole by then, and a rename
    // shows in the next line.
    const LightDevice* light = &m_light;
    m_pinger = std::make_unique<DevicePinger>([light] { return light->name(); }, hostName, address, m_light.clock(),
                                              m_light.preferences(), m_light.manager().services().echoClientFactory);
    m_pinger->setDelegate(this);
    m_pinger->start();
}

void LightDeviceReachability::reachAt(const NetService& service)
{
    if (m_pinger) {
        m_pinger->setHostAddress(pingedAddress(service));
    }
}

std::optional<QByteArray> LightDeviceReachability::pingedAddress(const NetService& service)
{
    if (service.addresses().isEmpty()) {
        return std::nullopt;
    }
    const QByteArray bytes = SocketAddress::fromHostAddress(service.addresses().constFirst());
    return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
}

void LightDeviceReachability::pingerDidReceiveResponse(DevicePinger& /*pinger*/)
{
    if (m_light.reachable()) {
        return;
    }
    // A light's first answer is told by what follows at once: its listing (the device info line) or its failed
    // initialisation. A light that comes back after it was lost is told here, as its loss was.
    if (m_answeredBefore) {
        LD_LOG(Info, General,
               QStringLiteral("ping to %1 succeded, will set device to reachable").arg(m_light.description()));
    }
    m_answeredBefore = true;
    m_light.setReachable(true);
}

void LightDeviceReachability::pingerTimedOut(DevicePinger& pinger, quint16 sequenceNumber)
{
    if (!m_light.reachable()) {
        return;
    }
    LD_LOG(
        Info, General,
        QStringLiteral("ping to %1 #%2 timed out too often (%3)")
            .arg(m_light.description(), QString::number(sequenceNumber), QString::number(pinger.pingTimeoutInARow())));
    m_light.setReachable(false);
}

void LightDeviceReachability::pingerDidReceiveError(DevicePinger& /*pinger*/, const EchoClientError& error)
{
    if (!m_light.reachable()) {
        return;
    }
    LD_LOG(
        Error, General,
        QStringLiteral("ping to %1 failed: %2").arg(m_light.description(), DevicePinger::shortErrorDescription(error)));
    m_light.setReachable(false);
}
