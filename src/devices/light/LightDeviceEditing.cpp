// Editing a light's working copies, and copying the user's changes to the lights that follow it while the controls
// are linked. The update cycle uploads whatever an edit made differ from the confirmed copies; nothing here sends.

#include "devices/light/LightDevice.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/FavoriteScenesManager.h"
#include "foundation/lightsettings/LEDIndicatorSetting.h"

#include <QPointer>

#include <functional>

namespace {

// The light's brightness range: raise to the minimum first, then lower to the maximum, so that a light whose
// maximum lies below its minimum gets its maximum.
double clampedBrightness(double brightness, const LightDevice& light)
{
    double result = brightness <= light.minimumBrightness() ? light.minimumBrightness() : brightness;
    if (light.maximumBrightness() < result) {
        result = light.maximumBrightness();
    }
    return result;
}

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

// Runs the write on every linked light while the controls are linked, guarded so that the writes, which the linked
// lights observe in turn, are not copied any further.
void copyToLinkedLights(LightDevice& source, const std::function<void(LightDevice& target)>& write)
{
    DeviceManagement& manager = source.manager();
    // Asked afresh for every change: the answer may differ from one change to the next.
    if (!manager.shouldLinkAccessoryControls() || manager.isInGroupedUpdate()) {
        return;
    }
    manager.setIsInGroupedUpdate(true);
    for (LightDevice* target : source.linkedDevices()) {
        write(*target);
    }
    manager.setIsInGroupedUpdate(false);
}

// The same, for the writes that need the linked light's working values; lights without them are skipped.
void copyToLinkedValues(LightDevice& source, const std::function<void(LightDevice& target, LightValues& values)>& write)
{
    copyToLinkedLights(source, [&write](LightDevice& target) {
        if (LightValues* values = target.currentLightValues()) {
            write(target, *values);
        }
    });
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

std::unique_ptr<LightScene> copyOfScene(const LightScene* scene)
{
    return scene ? scene->copy() : nullptr;
}

} // namespace

// Linked controls ----------------------------------------------------------------------------------------------------

QList<LightDevice*> LightDevice::linkedDevices() const
{
    // A light playing a scene takes along only lights that can play one too.
    const bool scenesOnly = supportsScenes() && m_currentLightValues && m_currentLightValues->scene();
    QList<LightDevice*> linked;
    for (LightDevice* light : m_manager.visibleDevices()) {
        if (!light || light == this || light->isAmbientLight() != isAmbientLight()) {
            continue;
        }
        if (scenesOnly && !light->supportsScenes()) {
            continue;
        }
        linked.append(light);
    }
    return linked;
}

void LightDevice::observeCurrentLightValues()
{
    // Dropping the context object ends the observations of the values it watched.
    m_lightValueObservers.reset();
    LightValues* values = m_currentLightValues.get();
    if (!values) {
        return;
    }
    auto observers = std::make_unique<QObject>();
    const QPointer<LightDevice> self(this);
    const auto observe = [&](void (LightValues::*changed)(), void (LightDevice::*propagate)(const LightValues&)) {
        connect(values, changed, observers.get(), [self, values, propagate] {
            if (self) {
                (self.data()->*propagate)(*values);
            }
        });
    };
    observe(&LightValues::lightIsOnChanged, &LightDevice::propagateLightIsOn);
    observe(&LightValues::brightnessChanged, &LightDevice::propagateBrightness);
    observe(&LightValues::hueChanged, &LightDevice::propagateHue);
    observe(&LightValues::saturationChanged, &LightDevice::propagateSaturation);
    observe(&LightValues::temperatureChanged, &LightDevice::propagateTemperature);
    observe(&LightValues::sceneChanged, &LightDevice::propagateScene);
    m_lightValueObservers = std::move(observers);
}

void LightDevice::propagateLightIsOn(const LightValues& values)
{
    copyToLinkedValues(*this,
                       [&values](LightDevice&, LightValues& target) { target.setLightIsOn(values.lightIsOn()); });
}

void LightDevice::propagateBrightness(const LightValues& values)
{
    copyToLinkedValues(*this, [&values](LightDevice& light, LightValues& target) {
        target.setBrightness(clampedBrightness(values.brightness(), light));
    });
}

void LightDevice::propagateHue(const LightValues& values)
{
    copyToLinkedValues(*this, [this, &values](LightDevice& light, LightValues& target) {
        target.setHue(values.hue());
        // A scene is only meaningful to a light that plays the same kind of scene.
        if (light.useJavascriptScenes() == useJavascriptScenes()) {
            target.setScene(copyOfScene(values.scene()));
        }
    });
}

void LightDevice::propagateSaturation(const LightValues& values)
{
    copyToLinkedValues(*this, [this, &values](LightDevice& light, LightValues& target) {
        target.setSaturation(values.saturation());
        if (light.useJavascriptScenes() == useJavascriptScenes()) {
            target.setScene(copyOfScene(values.scene()));
        }
    });
}

void LightDevice::propagateTemperature(const LightValues& values)
{
    copyToLinkedValues(*this,
                       [&values](LightDevice&, LightValues& target) { target.setTemperature(values.temperature()); });
}

void LightDevice::propagateScene(const LightValues& values)
{
    const LightScene* scene = values.scene();
    if (!scene) {
        return;
    }
    copyToLinkedLights(*this, [this, scene](LightDevice& light) {
        // The scene a linked light plays becomes one of its favourites, so that its own controls can show it.
        FavoriteScenesManager* favourites = FavoriteScenesManager::manager(&light);
        if (!favourites || light.useJavascriptScenes() != useJavascriptScenes()) {
            return;
        }
        std::unique_ptr<LightScene> copy = scene->copy();
        favourites->saveOrAppend(*copy);
        light.setScene(std::move(copy));
    });
}

// Light values -------------------------------------------------------------------------------------------------------

void LightDevice::setColorTemperature(qint64 temperature)
{
    leaveSceneAndWrite(m_currentLightValues.get(), &LightValues::setTemperature, temperature);
}

void LightDevice::setHue(double hue)
{
    leaveSceneAndWrite(m_currentLightValues.get(), &LightValues::setHue, hue);
}

void LightDevice::setSaturation(double saturation)
{
    leaveSceneAndWrite(m_currentLightValues.get(), &LightValues::setSaturation, saturation);
}

void LightDevice::setBrightness(double brightness)
{
    if (m_currentLightValues) {
        m_currentLightValues->setBrightness(clampedBrightness(brightness, *this));
    }
}

void LightDevice::setScene(std::unique_ptr<LightScene> scene)
{
    // A light that renders script scenes takes only those, the others only scenes of colour steps.
    if (!m_currentLightValues || !scene || scene->isLegacyScene() == useJavascriptScenes()) {
        return;
    }
    m_currentLightValues->setScene(std::move(scene));
    m_currentLightValues->resetColorForScene();
}

void LightDevice::setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    const std::unique_ptr<LightValues> converted = LightValues::fromColor(colour);
    if (!converted || !m_currentLightValues) {
        return;
    }
    LightValues& values = *m_currentLightValues;
    if (values.temperatureBased()) {
        values.setTemperatureBased(false);
        values.setTemperature(0);
    }
    values.setScene(nullptr);
    values.setHue(converted->hue());
    values.setSaturation(converted->saturation());
    if (useBrightness) {
        values.setBrightness(clampedBrightness(converted->brightness(), *this));
    }
}

// Settings -----------------------------------------------------------------------------------------------------------

void LightDevice::setDefaultColorTemperature(int temperature)
{
    if (m_currentLightSettings) {
        m_currentLightSettings->setPowerOnTemperature(temperature);
    }
}

void LightDevice::setDefaultHue(double hue)
{
    if (m_currentLightSettings) {
        m_currentLightSettings->setPowerOnHue(hue);
    }
}

void LightDevice::setDefaultSaturation(double saturation)
{
    if (m_currentLightSettings) {
        m_currentLightSettings->setPowerOnSaturation(saturation);
    }
}

void LightDevice::setDefaultBrightness(double brightness)
{
    if (m_currentLightSettings) {
        m_currentLightSettings->setPowerOnBrightness(clampedBrightness(brightness, *this));
    }
}

void LightDevice::setEnergySavingBrightness(double brightness)
{
    if (m_currentLightSettings) {
        m_currentLightSettings->setEnergySavingBrightness(clampedBrightness(brightness, *this));
    }
}

void LightDevice::setDefaultHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    const std::unique_ptr<LightValues> converted = LightValues::fromColor(colour);
    if (!converted || !m_currentLightSettings) {
        return;
    }
    LightSettings& settings = *m_currentLightSettings;
    if (settings.powerOnTemperatureBased()) {
        settings.setPowerOnTemperatureBased(false);
        settings.setPowerOnTemperature(0);
    }
    settings.setPowerOnHue(converted->hue());
    settings.setPowerOnSaturation(converted->saturation());
    if (useBrightness) {
        settings.setPowerOnBrightness(clampedBrightness(converted->brightness(), *this));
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
