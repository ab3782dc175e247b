#include "ui/presentation/LightPresentation.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/ObservedBinding.h"
#include "ui/presentation/LightStatusTexts.h"

namespace {

QIcon iconOf(const std::optional<QString>& name)
{
    return name && NamedImages::contains(*name) ? NamedImages::icon(*name) : QIcon();
}

const PowerInfo* powerInfoOf(const LightDevice* light)
{
    const AccessoryInfo* info = light == nullptr ? nullptr : light->currentAccessoryInfo();
    return info == nullptr ? nullptr : info->powerInfo();
}

} // namespace

LightPresentation::LightPresentation(LightDevice& light, QObject* parent)
    : QObject(parent), m_light(&light), m_typeName(light.typeName())
{
    follow({QStringLiteral("wifiInfo.signalStrength"), QStringLiteral("wifiInfo.ssid"),
            QStringLiteral("wifiInfo.frequencyMHz"), QStringLiteral("wifiInfo.signalStrengthPercentage")},
           &LightPresentation::wifiChanged);
    follow({QStringLiteral("batteryInfo.batteryImageName"), QStringLiteral("batteryInfo.powerSource"),
            QStringLiteral("batteryInfo.level"), QStringLiteral("batteryInfo.currentBatteryVoltage"),
            QStringLiteral("currentLightSettings.bypassBattery")},
           &LightPresentation::batteryChanged);
    follow({QStringLiteral("currentAccessoryInfo.powerInfo.powerMode"),
            QStringLiteral("currentAccessoryInfo.powerInfo.maximumBrightness"),
            QStringLiteral("currentAccessoryInfo.powerInfo.maximumLumen")},
           &LightPresentation::powerModeChanged);
}

LightPresentation::~LightPresentation() = default;

void LightPresentation::follow(const QStringList& paths, void (LightPresentation::*changed)())
{
    QList<ObservedBinding::Input> inputs;
    for (const QString& path : paths) {
        inputs.append({m_light.data(), path, {}});
    }
    // The first application comes while this object is being made, before anyone can listen; it tells nothing.
    new ObservedBinding(
        inputs, [this, changed](const QVariantList&) { emit(this->*changed)(); }, this);
}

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
    if (!m_light) {
        return std::nullopt;
    }
    return LightStatusTexts::batteryImageName(m_light->hasBattery(), m_light->batteryInfo(),
                                              m_light->currentLightSettings());
}

QIcon LightPresentation::batteryImage() const
{
    return iconOf(batteryImageName());
}

std::optional<QString> LightPresentation::batteryTooltip() const
{
    if (!m_light) {
        return std::nullopt;
    }
    return LightStatusTexts::batteryTooltip(m_light->hasBattery(), m_light->batteryInfo(),
                                            m_light->currentLightSettings());
}

QIcon LightPresentation::usbConnectionImage() const
{
    return iconOf(usbConnectionImageName());
}

std::optional<QString> LightPresentation::usbConnectionImageName() const
{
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
