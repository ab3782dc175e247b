/*
 * Turns one light's current records into the icons and texts that views bind to. Getters cache
 * nothing: each status read passes the light's records to LightStatusTexts, and image names then
 * become icons. The constructor groups property paths under three change signals, which tell views
 * when to read again. The light is held weakly, so getters pass null records or false once it is
 * gone.
 */
#include "ui/presentation/LightPresentation.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "ui/kit/NamedImages.h"
#include "ui/presentation/LightStatusTexts.h"

namespace {

QIcon iconOf(const std::optional<QString>& name)
{
    // The name is looked up before it is loaded, so a missing or unknown name gives a null icon.
    return name && NamedImages::contains(*name) ? NamedImages::icon(*name) : QIcon();
}

const PowerInfo* powerInfoOf(const LightDevice* light)
{
    // Either link may be absent: no light or no accessory record both end in null. The pointer is
    // fetched anew for each read and not kept, as the record can be replaced.
    const AccessoryInfo* info = light == nullptr ? nullptr : light->currentAccessoryInfo();
    return info == nullptr ? nullptr : info->powerInfo();
}

// The battery's image and tool tip are made of the same three facts of the light; without a light there are none.
std::optional<QString> batteryText(const LightDevice* light,
                                   std::optional<QString> (*text)(bool, const BatteryInfo*, const LightSettings*))
{
    if (light == nullptr) {
        return std::nullopt;
    }
    return text(light->hasBattery(), light->batteryInfo(), light->currentLightSettings());
}

} // namespace

// The type name is copied here, so the titles built from it need no living light.
LightPresentation::LightPresentation(LightDevice& light, QObject* parent)
    : QObject(parent), m_light(&light), m_typeName(light.typeName())
{
    // The first calls come while this object is being made, before anyone can listen; they tell nothing.
    m_observations.observe(&light,
                           {LightPaths::wifiSignalStrength, LightPaths::wifiSsid, LightPaths::wifiFrequency,
                            LightPaths::wifiSignalStrengthPercentage},
                           this, &LightPresentation::wifiChanged);
    m_observations.observe(&light,
                           {LightPaths::batteryImageName, LightPaths::batteryPowerSource, LightPaths::batteryLevel,
                            LightPaths::batteryVoltage, LightPaths::bypassBattery},
                           this, &LightPresentation::batteryChanged);
    // The image and info go by either the reported limit or the mode, so both are followed under
    // one signal.
    m_observations.observe(&light, {LightPaths::powerMode, LightPaths::maximumBrightness, LightPaths::maximumLumen},
                           this, &LightPresentation::powerModeChanged);
}

// Members go in reverse order of declaration: the observations are destroyed first, while the
// light pointer and type name still exist.
LightPresentation::~LightPresentation() = default;

QIcon LightPresentation::wifiSignalStrengthImage() const
{
    return iconOf(wifiSignalStrengthImageName());
}

std::optional<QString> LightPresentation::wifiSignalStrengthImageName() const
{
    return LightStatusTexts::wifiSignalStrengthImageName(m_light ? m_light->wifiInfo() : nullptr);
}

std::optional<QString> LightPresentation::wifiInfoTooltip() const
{
    return LightStatusTexts::wifiInfoTooltip(m_light ? m_light->wifiInfo() : nullptr);
}

std::optional<QString> LightPresentation::batteryImageName() const
{
    return batteryText(m_light, &LightStatusTexts::batteryImageName);
}

QIcon LightPresentation::batteryImage() const
{
    return iconOf(batteryImageName());
}

std::optional<QString> LightPresentation::batteryTooltip() const
{
    return batteryText(m_light, &LightStatusTexts::batteryTooltip);
}

QIcon LightPresentation::usbConnectionImage() const
{
    return iconOf(usbConnectionImageName());
}

std::optional<QString> LightPresentation::usbConnectionImageName() const
{
    // A dead light counts as not connected, which gives no image.
    return LightStatusTexts::usbConnectionImageName(m_light && m_light->usbDevice());
}

std::optional<QString> LightPresentation::usbConnectionTooltip() const
{
    return LightStatusTexts::usbConnectionTooltip(m_light && m_light->usbDevice());
}

QIcon LightPresentation::powerModeImage() const
{
    return iconOf(powerModeImageName());
}

std::optional<QString> LightPresentation::powerModeImageName() const
{
    return LightStatusTexts::powerModeImageName(m_light && m_light->supportsProperPowerMode(), powerInfoOf(m_light));
}

std::optional<QString> LightPresentation::powerModeTooltip() const
{
    // The 0.0 is never shown: without a light the power record is null too, and the text function
    // returns before using the number.
    return LightStatusTexts::powerModeTooltip(powerInfoOf(m_light), m_light ? m_light->maximumBrightness() : 0.0);
}

std::optional<QString> LightPresentation::powerModeInfo() const
{
    return LightStatusTexts::powerModeInfo(m_light && m_light->supportsProperPowerMode(), powerInfoOf(m_light),
                                           m_light ? m_light->maximumBrightness() : 0.0);
}

QString LightPresentation::settingsWindowTitle() const
{
    return LightStatusTexts::settingsWindowTitle(m_typeName);
}

QString LightPresentation::settingsButtonTooltip() const
{
    return LightStatusTexts::settingsButtonTooltip(m_typeName);
}
