// Reachability of a network light: the light owns the ICMP pinger of its resolved service and turns the pinger's
// reports into its reachable flag, whose change starts the initialisation chain.

#include "devices/light/LightDevice.h"

#include "devices/pinger/SocketAddress.h"
#include "foundation/logging/Logger.h"

namespace {

DevicePinger::EchoClientFactory& echoClientFactory()
{
    static DevicePinger::EchoClientFactory factory;
    return factory;
}

} // namespace

void LightDevice::setEchoClientFactory(DevicePinger::EchoClientFactory factory)
{
    echoClientFactory() = std::move(factory);
}

void LightDevice::startPinger()
{
    if (!bonjourService()) {
        return;
    }
    // The service's own name and first address, read directly: this runs while the light is being constructed,
    // when no product class's override is in effect yet. The pinger reports from the event loop only, so its
    // delegate calls find the whole object.
    std::optional<QByteArray> address;
    if (!bonjourService()->addresses().isEmpty()) {
        const QByteArray bytes = SocketAddress::fromHostAddress(bonjourService()->addresses().constFirst());
        if (!bytes.isEmpty()) {
            address = bytes;
        }
    }
    std::optional<QString> hostName;
    if (!bonjourService()->hostName().isEmpty()) {
        hostName = bonjourService()->hostName();
    }
    m_pinger = std::make_unique<DevicePinger>(bonjourService()->name(), hostName, address, echoClientFactory());
    m_pinger->setDelegate(this);
    m_pinger->start();
}

void LightDevice::pingerDidReceiveResponse(DevicePinger& /*pinger*/)
{
    if (m_reachable) {
        return;
    }
    LD_LOG(Info, General, QStringLiteral("ping to %1 succeded, will set device to reachable").arg(description()));
    setReachable(true);
}

void LightDevice::pingerTimedOut(DevicePinger& pinger, quint16 sequenceNumber)
{
    if (!m_reachable) {
        return;
    }
    LD_LOG(Info, General,
           QStringLiteral("ping to %1 #%2 timed out too often (%3)")
               .arg(description())
               .arg(sequenceNumber)
               .arg(pinger.pingTimeoutInARow()));
    setReachable(false);
}

void LightDevice::pingerDidReceiveError(DevicePinger& /*pinger*/, const EchoClientError& error)
{
    if (!m_reachable) {
        return;
    }
    LD_LOG(Error, General,
           QStringLiteral("ping to %1 failed: %2").arg(description(), DevicePinger::shortErrorDescription(error)));
    setReachable(false);
}
