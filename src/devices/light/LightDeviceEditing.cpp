// Editing a light's working copies. The update cycle uploads whatever an edit made differ from the confirmed copies;
// nothing here sends.

#include "devices/light/LightDevice.h"

#include "foundation/lightsettings/LEDIndicatorSetting.h"

namespace {

// The indicator LEDs go from 3 to 100; below 3 they could not be told apart from off.
int clampedLEDBrightness(int brightness)
{
    int result = brightness < 4 ? 3 : brightness;
    if (result > 100) {
        result = 100;
    }
    return result;
}

const QString wifiIndicator = QStringLiteral("wifi");
const QString favourite1Indicator = QStringLiteral("favourite1");
const QString favourite2Indicator = QStringLiteral("favourite2");

// The brightness of one LED indicator of the working settings; 100 where the light has no such setting.
int indicatorBrightness(const LightDevice& light, const QString& key, bool supported)
{
    const LightSettings* settings = light.currentLightSettings();
    if (!supported || !settings || !settings->ledIndicator()) {
        return 100;
    }
    const auto found = settings->ledIndicator()->find(key);
    return found != settings->ledIndicator()->end() ? found->second->brightness() : 100;
}

// Stores the whole indicator table back with that entry replaced by a copy carrying the brightness, so that
// observers of the table see the change; nothing when the working settings have no such entry.
void setIndicatorBrightness(LightDevice& light, const QString& key, int brightness)
{
    LightSettings* settings = light.currentLightSettings();
    if (!settings || !settings->ledIndicator() || !settings->ledIndicator()->contains(key)) {
        return;
    }
    LightSettings::LEDIndicatorTable table;
    for (const auto& [name, entry] : *settings->ledIndicator()) {
        table.emplace(name, entry->copy());
    }
    table.at(key)->setBrightness(brightness);
    settings->setLedIndicator(std::move(table));
}

// The colour setters leave the scene before they write the colour, so that the linked lights, which copy the scene
// together with hue and saturation, leave it as well instead of taking up the scene this light is leaving.
template <typename T> void leaveSceneAndWrite(LightValues* values, void (LightValues::*write)(T), T value)
{
    if (values) {
        values->setScene(nullptr);
        (values->*write)(value);
    }
}

} // namespace

double LightDevice::clampedBrightness(double brightness) const
{
    double result = brightness <= minimumBrightness() ? minimumBrightness() : brightness;
    if (maximumBrightness() < result) {
        result = maximumBrightness();
    }
    return result;
}

// Light values -------------------------------------------------------------------------------------------------------

void LightDevice::setColorTemperature(qint64 temperature)
{
    leaveSceneAndWrite(currentLightValues(), &LightValues::setTemperature, temperature);
}

void LightDevice::setHue(double hue)
{
    leaveSceneAndWrite(currentLightValues(), &LightValues::setHue, hue);
}

void LightDevice::setSaturation(double saturation)
{
    leaveSceneAndWrite(currentLightValues(), &LightValues::setSaturation, saturation);
}

void LightDevice::setBrightness(double brightness)
{
    if (currentLightValues()) {
        currentLightValues()->setBrightness(clampedBrightness(brightness));
    }
}

void LightDevice::setScene(std::unique_ptr<LightScene> scene)
{
    // A light that renders script scenes takes only those, the others only scenes of colour steps.
    if (!currentLightValues() || !scene || scene->isLegacyScene() == useJavascriptScenes()) {
        return;
    }
    currentLightValues()->setScene(std::move(scene));
    currentLightValues()->resetColorForScene();
}

void LightDevice::setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    const std::unique_ptr<LightValues> converted = LightValues::fromColor(colour);
    if (!converted || !currentLightValues()) {
        return;
    }
    LightValues& values = *currentLightValues();
    if (values.temperatureBased()) {
        values.setTemperatureBased(false);
        values.setTemperature(0);
    }
    values.setScene(nullptr);
    values.setHue(converted->hue());
    values.setSaturation(converted->saturation());
    if (useBrightness) {
        values.setBrightness(clampedBrightness(converted->brightness()));
    }
}

// Settings -----------------------------------------------------------------------------------------------------------

void LightDevice::setDefaultColorTemperature(int temperature)
{
    if (currentLightSettings()) {
        currentLightSettings()->setPowerOnTemperature(temperature);
    }
}

void LightDevice::setDefaultHue(double hue)
{
    if (currentLightSettings()) {
        currentLightSettings()->setPowerOnHue(hue);
    }
}

void LightDevice::setDefaultSaturation(double saturation)
{
    if (currentLightSettings()) {
        currentLightSettings()->setPowerOnSaturation(saturation);
    }
}

void LightDevice::setDefaultBrightness(double brightness)
{
    if (currentLightSettings()) {
        currentLightSettings()->setPowerOnBrightness(clampedBrightness(brightness));
    }
}

void LightDevice::setEnergySavingBrightness(double brightness)
{
    if (currentLightSettings()) {
        currentLightSettings()->setEnergySavingBrightness(clampedBrightness(brightness));
    }
}

void LightDevice::setDefaultHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    const std::unique_ptr<LightValues> converted = LightValues::fromColor(colour);
    if (!converted || !currentLightSettings()) {
        return;
    }
    LightSettings& settings = *currentLightSettings();
    if (settings.powerOnTemperatureBased()) {
        settings.setPowerOnTemperatureBased(false);
        settings.setPowerOnTemperature(0);
    }
    settings.setPowerOnHue(converted->hue());
    settings.setPowerOnSaturation(converted->saturation());
    if (useBrightness) {
        settings.setPowerOnBrightness(clampedBrightness(converted->brightness()));
    }
}

void LightDevice::setWiFiLEDBrightness(int brightness)
{
    setWiFiLEDIndicatorBrightness(clampedLEDBrightness(brightness));
}

void LightDevice::setFavouriteLEDBrightness(int brightness)
{
    setFavouriteLEDIndicatorBrightness(clampedLEDBrightness(brightness));
}

int LightDevice::wiFiLEDIndicatorBrightness() const
{
    return indicatorBrightness(*this, wifiIndicator, supportsWifiLEDSetting());
}

void LightDevice::setWiFiLEDIndicatorBrightness(int brightness)
{
    setIndicatorBrightness(*this, wifiIndicator, brightness);
}

int LightDevice::favouriteLEDIndicatorBrightness() const
{
    // The two favourite indicators are shown as one control; the mean rounds toward zero.
    return (indicatorBrightness(*this, favourite1Indicator, supportsFavourite1LEDSetting()) +
            indicatorBrightness(*this, favourite2Indicator, supportsFavourite2LEDSetting())) /
           2;
}

void LightDevice::setFavouriteLEDIndicatorBrightness(int brightness)
{
    setIndicatorBrightness(*this, favourite1Indicator, brightness);
    setIndicatorBrightness(*this, favourite2Indicator, brightness);
}
