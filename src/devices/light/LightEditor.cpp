#include "devices/light/LightEditor.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"

#include "foundation/config/Preferences.h"
#include "foundation/lightsettings/LEDIndicatorSetting.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlSetting.h"
#include "platform/NotificationCenter.h"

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
int indicatorBrightness(const LightSettings* settings, const QString& key, bool supported)
{
    if (!supported || !settings || !settings->ledIndicator()) {
        return 100;
    }
    const auto found = settings->ledIndicator()->find(key);
    return found != settings->ledIndicator()->end() ? found->second->brightness() : 100;
}

bool hasIndicatorEntry(const LightSettings* settings, const QString& key)
{
    return settings && settings->ledIndicator() && settings->ledIndicator()->contains(key);
}

// Stores the whole indicator table back with that entry replaced by a copy carrying the brightness, so that
// observers of the table see the change; nothing when the working settings have no such entry.
void setIndicatorBrightness(LightSettings* settings, const QString& key, int brightness)
{
    if (!hasIndicatorEntry(settings, key)) {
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

// Writes one field of the working settings; nothing without them.
template <typename Field, typename Value>
void writeSettings(LightSettings* settings, void (LightSettings::*write)(Field), Value value)
{
    if (settings) {
        (settings->*write)(value);
    }
}

// Only the colour of the converted values is used; they carry the user's minimum as any new light values do.
std::unique_ptr<LightValues> valuesOfColour(const LightDevice& light, const QColor& colour)
{
    return LightValues::fromColor(colour, light.preferences().doubleValue(DefaultsKey::enforcedBrightnessMinimum));
}

} // namespace

LightEditor::LightEditor(LightDevice& light, DocumentExchange& documents) : m_light(light), m_documents(documents) {}

LightSettings* LightEditor::workingSettings() const
{
    return m_documents.lightSettings().working();
}

LightValues* LightEditor::workingValues() const
{
    LightValues* values = m_documents.lightValues().working();
    // The range can change after the values were read (a power supply's limit reported later, the user's minimum
    // changed): the record holds to the light's range as it is now, the same that the edits here clamp to.
    if (values) {
        values->setMinimumBrightness(m_light.minimumBrightness());
        values->setMaximumBrightness(m_light.maximumBrightness());
    }
    return values;
}

// Light values -------------------------------------------------------------------------------------------------------

bool LightEditor::powerOn() const
{
    // Read without workingValues(), which sets the limits of the values it hands to an edit.
    const LightValues* values = m_light.currentLightValues();
    return values && values->lightIsOn();
}

void LightEditor::setPowerOn(bool powerOn)
{
    LightValues* values = workingValues();
    if (!values) {
        return;
    }
    // The record lifts a dark light to its minimum as it is switched on.
    values->setLightIsOn(powerOn);
}

void LightEditor::toggleOnOff()
{
    if (!workingValues()) {
        return;
    }
    setPowerOn(!workingValues()->lightIsOn());
    m_light.manager().services().notificationCenter.post(DeviceNotifications::lightsDidSwitch, &m_light);
}

void LightEditor::setColorTemperature(qint64 temperature)
{
    leaveSceneAndWrite(workingValues(), &LightValues::setTemperature, temperature);
}

void LightEditor::leaveScene()
{
    if (workingValues()) {
        workingValues()->setScene(nullptr);
    }
}

void LightEditor::leaveSceneForConfirmedColour()
{
    LightValues* values = workingValues();
    const LightValues* confirmed = m_documents.lightValues().confirmed();
    if (!values || !confirmed) {
        return;
    }
    values->setScene(nullptr);
    values->setTemperatureBased(confirmed->temperatureBased());
    values->setTemperature(confirmed->temperature());
    values->setHue(confirmed->hue());
    values->setSaturation(confirmed->saturation());
}

void LightEditor::setHue(double hue)
{
    leaveSceneAndWrite(workingValues(), &LightValues::setHue, hue);
}

void LightEditor::setSaturation(double saturation)
{
    leaveSceneAndWrite(workingValues(), &LightValues::setSaturation, saturation);
}

void LightEditor::setBrightness(double brightness)
{
    if (LightValues* values = workingValues()) {
        values->setBrightness(m_light.clampedBrightness(brightness));
    }
}

void LightEditor::setBrightnessUpToMaximum(double brightness)
{
    if (LightValues* values = workingValues()) {
        values->setBrightness(brightness);
    }
}

void LightEditor::setScene(std::unique_ptr<LightScene> scene)
{
    // A light that renders script scenes takes only those, the others only scenes of colour steps.
    if (!workingValues() || !scene || scene->isLegacyScene() == m_light.useJavascriptScenes()) {
        return;
    }
    workingValues()->setScene(std::move(scene));
    workingValues()->resetColorForScene();
}

void LightEditor::setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    const std::unique_ptr<LightValues> converted = valuesOfColour(m_light, colour);
    if (!converted || !workingValues()) {
        return;
    }
    LightValues& values = *workingValues();
    if (values.temperatureBased()) {
        values.setTemperatureBased(false);
        values.setTemperature(0);
    }
    values.setScene(nullptr);
    values.setHue(converted->hue());
    values.setSaturation(converted->saturation());
    if (useBrightness) {
        values.setBrightness(m_light.clampedBrightness(converted->brightness()));
    }
}

// Settings -----------------------------------------------------------------------------------------------------------

void LightEditor::setDefaultColorTemperature(int temperature)
{
    writeSettings(workingSettings(), &LightSettings::setPowerOnTemperature, temperature);
}

void LightEditor::setDefaultHue(double hue)
{
    writeSettings(workingSettings(), &LightSettings::setPowerOnHue, hue);
}

void LightEditor::setDefaultSaturation(double saturation)
{
    writeSettings(workingSettings(), &LightSettings::setPowerOnSaturation, saturation);
}

void LightEditor::setDefaultBrightness(double brightness)
{
    writeSettings(workingSettings(), &LightSettings::setPowerOnBrightness, m_light.clampedBrightness(brightness));
}

void LightEditor::setEnergySavingBrightness(double brightness)
{
    writeSettings(workingSettings(), &LightSettings::setEnergySavingBrightness, m_light.clampedBrightness(brightness));
}

void LightEditor::setDefaultHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    const std::unique_ptr<LightValues> converted = valuesOfColour(m_light, colour);
    LightSettings* working = workingSettings();
    if (!converted || !working) {
        return;
    }
    LightSettings& settings = *working;
    if (settings.powerOnTemperatureBased()) {
        settings.setPowerOnTemperatureBased(false);
        settings.setPowerOnTemperature(0);
    }
    settings.setPowerOnHue(converted->hue());
    settings.setPowerOnSaturation(converted->saturation());
    if (useBrightness) {
        settings.setPowerOnBrightness(m_light.clampedBrightness(converted->brightness()));
    }
}

void LightEditor::setPowerOnBehavior(int behavior)
{
    writeSettings(workingSettings(), &LightSettings::setPowerOnBehavior, behavior);
}

void LightEditor::setBypassBattery(bool bypass)
{
    writeSettings(workingSettings(), &LightSettings::setBypassBattery, bypass);
}

void LightEditor::setEnergySavingEnabled(bool enabled)
{
    writeSettings(workingSettings(), &LightSettings::setEnergySavingEnabled, enabled);
    writeSettings(workingSettings(), &LightSettings::setEnergySavingDisableWifi, enabled);
}

void LightEditor::setEnergySavingBrightnessAdjustmentEnabled(bool enabled)
{
    writeSettings(workingSettings(), &LightSettings::setEnergySavingBrightnessAdjustmentEnabled, enabled);
}

void LightEditor::setEnergySavingMinimumBatteryLevel(int level)
{
    if (LightSettings::energySavingMinimumBatteryLevels(m_light.preferences()).contains(level)) {
        writeSettings(workingSettings(), &LightSettings::setEnergySavingMinimumBatteryLevel, level);
    }
}

void LightEditor::setRemoteTargetLuxValue(int lux)
{
    LightSettings* settings = workingSettings();
    RemoteControlSetting* remote = settings != nullptr ? settings->remoteControl() : nullptr;
    if (remote != nullptr && remote->autoMode() != nullptr) {
        remote->autoMode()->setTargetLuxValue(lux);
    }
}

void LightEditor::setWiFiLEDBrightness(int brightness)
{
    setWiFiLEDIndicatorBrightness(clampedLEDBrightness(brightness));
}

void LightEditor::setFavouriteLEDBrightness(int brightness)
{
    setFavouriteLEDIndicatorBrightness(clampedLEDBrightness(brightness));
}

int LightEditor::wiFiLEDIndicatorBrightness() const
{
    return indicatorBrightness(workingSettings(), wifiIndicator, m_light.supportsWifiLEDSetting());
}

void LightEditor::setWiFiLEDIndicatorBrightness(int brightness)
{
    setIndicatorBrightness(workingSettings(), wifiIndicator, brightness);
}

int LightEditor::favouriteLEDIndicatorBrightness() const
{
    // The two favourite indicators are shown as one control; the mean rounds toward zero.
    return (indicatorBrightness(workingSettings(), favourite1Indicator, m_light.supportsFavourite1LEDSetting()) +
            indicatorBrightness(workingSettings(), favourite2Indicator, m_light.supportsFavourite2LEDSetting())) /
           2;
}

void LightEditor::setFavouriteLEDIndicatorBrightness(int brightness)
{
    setIndicatorBrightness(workingSettings(), favourite1Indicator, brightness);
    setIndicatorBrightness(workingSettings(), favourite2Indicator, brightness);
}

bool LightEditor::hasWiFiLEDIndicatorSetting() const
{
    return hasIndicatorEntry(workingSettings(), wifiIndicator);
}

bool LightEditor::hasFavouriteLEDIndicatorSetting() const
{
    return hasIndicatorEntry(workingSettings(), favourite1Indicator) ||
           hasIndicatorEntry(workingSettings(), favourite2Indicator);
}
