/*
 * Reads a light's current state into the values that usage events carry. The initialized event
 * builds on the identity lookup and gives up when that does, so one unidentifiable light logs two
 * errors, one from each step. Fractional readings are first rounded or truncated, then limited to
 * the 64-bit range before the cast.
 */
#include "telemetry/usage/LightTracking.h"

#include "devices/light/LightDevice.h"
#include "foundation/logging/Logger.h"

#include <cmath>
#include <limits>

namespace {

constexpr DeviceType otherBrandType = DeviceType::Code54;

// Already whole: only the range needs care, since a cast of a double outside it is undefined.
qint64 clampedWhole(double whole)
{
    // NaN compares false with both limits below and would otherwise reach the undefined cast.
    if (std::isnan(whole)) {
        return 0;
    }
    // 2^63, the first double above the range; -2^63 itself is inside it.
    constexpr double upperBound = -static_cast<double>(std::numeric_limits<qint64>::min());
    if (whole >= upperBound) {
        return std::numeric_limits<qint64>::max();
    }
    if (whole < -upperBound) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(whole);
}

} // namespace

std::optional<DeviceBaseInfo> LightTracking::trackingDeviceInfo(const LightDevice& light)
{
    const std::optional<DeviceType> type = light.deviceType();
    const AccessoryInfo* info = light.currentAccessoryInfo();
    // Both are needed: the type is dereferenced below for the maker and the code, and the
    // accessory info gives the serial number.
    if (!type || info == nullptr) {
        LD_LOG(Error, DeviceInfo,
               QStringLiteral("could not create device-base-info for device %1").arg(light.description()));
        return std::nullopt;
    }
    return DeviceBaseInfo{*type == otherBrandType ? QStringLiteral("Oru") : QStringLiteral("Velbrin"), light.typeName(),
                          rawValue(*type), info->serialNumber()};
}

std::optional<DeviceInitializedEvent> LightTracking::trackingDeviceInitializedEvent(const LightDevice& light)
{
    std::optional<DeviceBaseInfo> baseInfo = trackingDeviceInfo(light);
    const AccessoryInfo* info = light.currentAccessoryInfo();
    if (!baseInfo || info == nullptr) {
        LD_LOG(Error, DeviceInfo,
               QStringLiteral("could not create initialized-device-info for device %1").arg(light.description()));
        return std::nullopt;
    }
    // Wi-Fi details may be absent, for which frequency and signal strength are sent as 0; a
    // missing frequency alone also becomes 0.
    const WifiInfo* wifi = info->wifiInfo();
    return DeviceInitializedEvent(std::move(*baseInfo), info->firmwareVersion(), info->firmwareBuildNumber(),
                                  wifi != nullptr ? wifi->frequencyMHz().value_or(0) : 0,
                                  wifi != nullptr ? wifi->rssi() : 0, light.isRemotePaired(),
                                  light.usbDevice() ? QStringLiteral("usb") : QStringLiteral("wifi"),
                                  nearestWhole(light.maximumBrightness()));
}

// Truncating first makes the value whole: 2.7 gives 2 and -2.7 gives -2.
qint64 LightTracking::wholePart(double value)
{
    return clampedWhole(std::trunc(value));
}

// 2.5 gives 3 and -2.5 gives -3, where wholePart gives 2 and -2.
qint64 LightTracking::nearestWhole(double value)
{
    return clampedWhole(std::round(value));
}
