#pragma once

#include "devices/light/ProductTraits.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// A light's class constants: the traits of its product's row, or of no product, and what they give the light. The
// plain constants are the traits' values. A capability with a rule holds where the rule does for how the light is
// attached and the build it runs (none while the light has not reported one), and the firmware pieces and resends
// follow the attachment; the light answers both. LightDevice derives from it, so that the constants are members of
// every light, as its callers and product classes expect.
class LightClassConstants {
public:
    LightClassConstants(const LightClassConstants&) = delete;
    LightClassConstants& operator=(const LightClassConstants&) = delete;
    virtual ~LightClassConstants() = default;

    // Traits of no product, of a row of the product table (referenced: the rows outlive every light), or the light's
    // own (kept by it).
    static std::shared_ptr<const ProductTraits> genericTraits();
    static std::shared_ptr<const ProductTraits> referenced(const ProductTraits& traits);
    static std::shared_ptr<const ProductTraits> owned(ProductTraits&& traits);

    const ProductTraits& productTraits() const { return *m_traits; }
    // The product's name in log lines: the class name its traits give.
    QString productClassName() const;
    // Translated in the context of the class name.
    QString typeName() const;
    const QString& firmwareFileName() const { return m_traits->firmwareFileName; }
    // Whether the product takes firmware updates from this application at all.
    bool receivesFirmware() const { return m_traits->receivesFirmware; }
    int firmwareUpdateChunkSize() const;
    int firmwareUploadRetryCount() const;
    std::chrono::duration<double> usbResponseTimeout() const { return m_traits->usbResponseTimeout; }
    bool isAmbientLight() const { return m_traits->isAmbientLight; }
    bool supportsScenes() const { return holds(m_traits->supportsScenes); }
    bool useJavascriptScenes() const { return m_traits->useJavascriptScenes; }
    bool fastSwitchesJavascriptScenes() const { return holds(m_traits->fastSwitchesJavascriptScenes); }
    bool supportsWebSockets() const { return holds(m_traits->supportsWebSockets); }
    bool supportsProperPowerMode() const { return m_traits->supportsProperPowerMode; }
    int additionalLEDIndicatorCount() const { return m_traits->additionalLEDIndicatorCount; }
    bool supportsUSBReports() const { return holds(m_traits->supportsUSBReports); }
    bool ignoreTemperature() const { return m_traits->ignoreTemperature; }
    int criticalFirmwareBuildNumber() const { return m_traits->criticalFirmwareBuildNumber; }
    const std::optional<QString>& certificatesDirectoryName() const { return m_traits->certificatesDirectoryName; }
    bool supportsUnsecuredNetworks() const { return m_traits->supportsUnsecuredNetworks; }
    bool supportsSetAccessoryInfo() const { return holds(m_traits->supportsSetAccessoryInfo); }
    bool hasBattery() const { return m_traits->hasBattery; }
    bool supportsRemoteControl() const { return holds(m_traits->supportsRemoteControl); }
    bool supportsWifiLEDSetting() const { return holds(m_traits->supportsWifiLEDSetting); }
    bool supportsFavourite1LEDSetting() const { return m_traits->supportsFavourite1LEDSetting; }
    bool supportsFavourite2LEDSetting() const { return m_traits->supportsFavourite2LEDSetting; }
    bool supportsFavouriteLEDSetting() const
    {
        return supportsFavourite1LEDSetting() || supportsFavourite2LEDSetting();
    }
    bool supportsWifiOrFavouriteLEDSetting() const { return supportsWifiLEDSetting() || supportsFavouriteLEDSetting(); }

    // The firmware build the light runs; nothing before it has reported one.
    virtual std::optional<int> runningFirmwareBuild() const = 0;

protected:
    explicit LightClassConstants(std::shared_ptr<const ProductTraits> traits) : m_traits(std::move(traits)) {}

    virtual bool isAttachedByUSB() const = 0;
    bool holds(const CapabilityRule& rule) const { return rule.holds(isAttachedByUSB(), runningFirmwareBuild()); }

private:
    std::shared_ptr<const ProductTraits> m_traits;
};
