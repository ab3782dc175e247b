#pragma once

#include "devices/light/DeviceServices.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/DeviceType.h"

#include <QString>

#include <optional>

struct CapabilityRule;
class LightDevice;

// What a light can do and which firmware it should run, from its product's traits, its transport and the build it
// reports: the capabilities whose rules depend on the transport or the running build (off while the light has not
// reported its build), the brightness range, the options its records are read and written with, and whether the
// shipped image is newer. The light's façade forwards to it; product classes override the light's virtual members,
// which is why this reads them through the light. Main thread only.
class LightCapabilities final {
public:
    explicit LightCapabilities(const LightDevice& light) : m_light(light) {}

    // Whether the rule holds for this light's transport and running build.
    bool holds(const CapabilityRule& rule) const;
    std::optional<int> runningFirmwareBuild() const;
    QString productClassName() const;
    QString typeName() const;
    int firmwareUpdateChunkSize() const;
    int firmwareUploadRetryCount() const;
    bool supportsWifiOrFavouriteLEDSetting() const;
    bool supportsFavouriteLEDSetting() const;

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
