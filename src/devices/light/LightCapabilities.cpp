/*
 * Works out the answers that depend on a light's present state from its accessory info, product
 * traits, preferences and services. Without accessory info there is no running build, brightness
 * may go up to 100 and no firmware update is offered. The version of the firmware image is read
 * once and kept; the other answers are worked out afresh at each call, so they follow the light as
 * its records are replaced.
 */
#include "devices/light/LightCapabilities.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/LightDevice.h"
#include "devices/light/ProductTraits.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/config/Preferences.h"
#include "usb/hid/USBDevice.h"

std::optional<int> LightCapabilities::runningFirmwareBuild() const
{
    const AccessoryInfo* info = m_light.currentAccessoryInfo();
    return info ? std::optional<int>(info->firmwareBuildNumber()) : std::nullopt;
}

double LightCapabilities::enforcedBrightnessMinimum() const
{
    return m_light.preferences().doubleValue(DefaultsKey::enforcedBrightnessMinimum);
}

double LightCapabilities::maximumBrightness() const
{
    constexpr double fullBrightness = 100.0;
    const AccessoryInfo* info = m_light.currentAccessoryInfo();
    if (!m_light.productTraits().powerSupplyLimitsBrightness || !info || !info->powerInfo()) {
        return fullBrightness;
    }
    return info->powerInfo()->maximumBrightness();
}

double LightCapabilities::clampedBrightness(double brightness) const
{
    // The lower bound is applied first, so the maximum wins should the two ever cross: with a
    // range of 3 to 80, 1 becomes 3 and 95 becomes 80, but with a minimum of 40 and a maximum of
    // 30 the result is 30.
    double result = brightness <= m_light.minimumBrightness() ? m_light.minimumBrightness() : brightness;
    if (m_light.maximumBrightness() < result) {
        result = m_light.maximumBrightness();
    }
    return result;
}

DecodingOptions LightCapabilities::decodingOptions() const
{
    return DecodingOptions{m_light.ignoreTemperature(), m_light.minimumBrightness(), m_light.maximumBrightness()};
}

EncodingOptions LightCapabilities::encodingOptions() const
{
    // Five flags matched by position: two in the wrong order would still compile.
    return EncodingOptions{m_light.hasBattery(), m_light.supportsRemoteControl(), m_light.supportsWifiLEDSetting(),
                           m_light.supportsFavourite1LEDSetting(), m_light.supportsFavourite2LEDSetting()};
}

std::optional<DeviceType> LightCapabilities::deviceType() const
{
    // An attached USB device settles the question alone: if its ids give no type, the Bonjour
    // record is not asked instead.
    if (const std::shared_ptr<USBDevice>& usb = m_light.usbDevice()) {
        return deviceTypeFromUsb(usb->vendorID(), usb->productID());
    }
    if (!m_light.bonjourService()) {
        return std::nullopt;
    }
    const std::optional<QString> text = m_light.bonjourService()->txtRecordValue(QStringLiteral("dt"));
    return text ? deviceTypeFromText(*text) : std::nullopt;
}

FirmwareVersionInfo LightCapabilities::versionInfo() const
{
    if (!m_versionInfo) {
        const DeviceServices::FirmwareVersionReader& reader = m_light.manager().services().firmwareVersionReader;
        // Without a reader, or when it finds nothing, a default record is kept, so the read is not
        // tried again by this object.
        m_versionInfo = (reader ? reader(m_light.firmwareFileName()) : std::nullopt).value_or(FirmwareVersionInfo{});
    }
    return *m_versionInfo;
}

bool LightCapabilities::isFirmwareUpdateAvailable() const
{
    const ProductTraits& traits = m_light.productTraits();
    const std::optional<int> build = runningFirmwareBuild();
    // A first updatable build of 0 means no lower limit. With 200, build 199 is left alone and 200
    // qualifies.
    const bool updatable = traits.firstUpdatableBuild == 0 || (build && *build >= traits.firstUpdatableBuild);
    return traits.receivesFirmware && updatable && build && *build < m_light.versionInfo().build;
}

bool LightCapabilities::isCriticalFirmwareUpdateAvailable() const
{
    // The order matters: a true first answer implies a known build, hence accessory info that can
    // be dereferenced. The critical build itself no longer counts as critical.
    return isFirmwareUpdateAvailable() &&
           m_light.currentAccessoryInfo()->firmwareBuildNumber() < m_light.criticalFirmwareBuildNumber();
}

QString LightCapabilities::firmwareDisplayVersion() const
{
    const FirmwareVersionInfo info = m_light.versionInfo();
    // The version is read from an image file: it fills the text in one go, so it cannot place the build itself.
    return QStringLiteral("%1 (%2)").arg(info.version, QString::number(info.build));
}
