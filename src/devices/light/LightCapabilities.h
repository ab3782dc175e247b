#pragma once

#include "devices/light/DeviceServices.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/DeviceType.h"

#include <QString>

#include <optional>

class LightDevice;

// What a light's state adds to its class constants: the build it runs, its brightness range, the options its records
// are read and written with, its device type and whether the shipped firmware image is newer. The light's façade
// forwards to it; product classes override the light's virtual members, which is why this reads them through the light.
// Main thread only.
class LightCapabilities final {
public:
    explicit LightCapabilities(const LightDevice& light) : m_light(light) {}

    std::optional<int> runningFirmwareBuild() const;

    // The user-defaults double "enforcedBrightnessMinimum", read at every access.
    double enforcedBrightnessMinimum() const;
    double maximumBrightness() const;
    double clampedBrightness(double brightness) const;
    DecodingOptions decodingOptions() const;
    EncodingOptions encodingOptions() const;
    std::optional<DeviceType> deviceType() const;

    // Read once through the services' reader.
    FirmwareVersionInfo versionInfo() const;
    bool isFirmwareUpdateAvailable() const;
    bool isCriticalFirmwareUpdateAvailable() const;
    QString firmwareDisplayVersion() const;

private:
    const LightDevice& m_light;
    mutable std::optional<FirmwareVersionInfo> m_versionInfo;
};
