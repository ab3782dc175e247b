#pragma once

#include "devices/discovery/NetService.h"
#include "devices/pinger/DevicePinger.h"
#include "devices/pinger/DevicePingerDelegate.h"

#include <memory>
#include <optional>

class LightDevice;

// Reachability of a network light: the ICMP pinger of its resolved service, whose reports drive the light's
// reachable flag: the first reply makes the light reachable, too many timeouts in a row or a failed echo client
// make it unreachable.
//
// Main thread only; it lives as long as its light.
class LightDeviceReachability final : public DevicePingerDelegate {
public:
    explicit LightDeviceReachability(LightDevice& light);
    ~LightDeviceReachability() override;
    LightDeviceReachability(const LightDeviceReachability&) = delete;
    LightDeviceReachability& operator=(const LightDeviceReachability&) = delete;

    // See LightDevice for these.
    DevicePinger* pinger() const { return m_pinger.get(); }
    // Makes and starts the pinger of a light found by DNS-SD with a host name; nothing without a service.
    void startPinger(const std::optional<NetService>& service);
    // The service resolved to other addresses: the pinger pings the first from now on.
    void reachAt(const NetService& service);

    void pingerDidReceiveResponse(DevicePinger& pinger) override;
    void pingerTimedOut(DevicePinger& pinger, quint16 sequenceNumber) override;
    void pingerDidReceiveError(DevicePinger& pinger, const EchoClientError& error) override;

private:
    // The socket-address bytes of the service's first address; none without a usable one.
    static std::optional<QByteArray> pingedAddress(const NetService& service);

    LightDevice& m_light;
    std::unique_ptr<DevicePinger> m_pinger;
    // The pinger has heard the light at least once.
    bool m_answeredBefore = false;
};
