#pragma once

#include "telemetry/usage/DeviceBaseInfo.h"
#include "telemetry/usage/DeviceInitializedEvent.h"

#include <optional>

class LightDevice;

// What the usage events read of a light. A light that cannot say who it is (no device type, no accessory info yet)
// gives no event; the log says why. Main thread, as the light.
class LightTracking final {
public:
    LightTracking() = delete;

    // Its maker ("Oru" for device type 54, "Velbrin" for every other), its product name and code, its serial
    // number.
    static std::optional<DeviceBaseInfo> trackingDeviceInfo(const LightDevice& light);
    static std::optional<DeviceInitializedEvent> trackingDeviceInitializedEvent(const LightDevice& light);

    // The whole part of a percentage or angle, cut towards zero; NaN gives 0, and a value beyond the 64-bit range
    // the nearest end of it. The lights report values far inside that range; this only keeps a broken report from
    // being undefined.
    static qint64 wholePart(double value);
    // The nearest whole number, halves away from zero, with the same limits.
    static qint64 nearestWhole(double value);
};
