#include "devices/light/LinkedControls.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"

namespace {

std::unique_ptr<LightScene> copyOfScene(const LightScene* scene)
{
    return scene ? scene->copy() : nullptr;
}

} // namespace

LinkedControls::LinkedControls(LightDevice& light) : m_light(light) {}

LinkedControls::~LinkedControls() = default;

QList<LightDevice*> LinkedControls::linkedDevices() const
{
    // A light playing a scene takes along only lights that can play one too.
    const LightValues* values = m_light.currentLightValues();
    const bool scenesOnly = m_light.supportsScenes() && values && values->scene();
    QList<LightDevice*> linked;
    for (LightDevice* light : m_light.manager().visibleDevices()) {
        if (!light || light == &m_light || light->isAmbientLight() != m_light.isAmbientLight()) {
            continue;
        }
        if (scenesOnly && !light->supportsScenes()) {
            continue;
        }
        linked.append(light);
    }
    return linked;
}

void LinkedControls::observe(LightValues* values)
{
    m_observers.reset();
    if (!values) {
        return;
    }
    auto observers = std::make_unique<QObject>();
    // The connections end with the context object, which this object owns and drops before the values it watches.
    const auto follow = [&](void (LightValues::*changed)(), void (LinkedControls::*propagate)(const LightValues&)) {
        QObject::connect(values, changed, observers.get(), [this, values, propagate] { (this->*propagate)(*values); });
    };
    follow(&LightValues::lightIsOnChanged, &LinkedControls::propagateLightIsOn);
    follow(&LightValues::brightnessChanged, &LinkedControls::propagateBrightness);
    follow(&LightValues::hueChanged, &LinkedControls::propagateHue);
    follow(&LightValues::saturationChanged, &LinkedControls::propagateSaturation);
    follow(&LightValues::temperatureChanged, &LinkedControls::propagateTemperature);
    follow(&LightValues::sceneChanged, &LinkedControls::propagateScene);
    m_observers = std::move(observers);
}

void LinkedControls::copyToLinkedLights(const std::function<void(LightDevice& target)>& write)
{
    DeviceManagement& manager = m_light.manager();
    // Asked afresh for every change: the answer may differ from one change to the next.
    if (!manager.shouldLinkAccessoryControls() || manager.isInGroupedUpdate()) {
        return;
    }
    manager.setIsInGroupedUpdate(true);
    for (LightDevice* target : m_light.linkedDevices()) {
        write(*target);
    }
    manager.setIsInGroupedUpdate(false);
}

void LinkedControls::copyToLinkedValues(const std::function<void(LightDevice& target, LightValues& values)>& write)
{
    copyToLinkedLights([&write](LightDevice& target) {
        if (LightValues* values = target.linkedWorkingValues({})) {
            write(target, *values);
        }
    });
}

// The on state and the brightness go through the linked light's own edits, which hold the brightness within that
// light's range; the colours are copied as they are, together with the scene, which no edit of a single value does.
void LinkedControls::propagateLightIsOn(const LightValues& values)
{
    copyToLinkedLights([&values](LightDevice& target) { target.setPowerOn(values.lightIsOn()); });
}

void LinkedControls::propagateBrightness(const LightValues& values)
{
    copyToLinkedLights([&values](LightDevice& target) { target.setBrightness(values.brightness()); });
}

void LinkedControls::propagateHue(const LightValues& values)
{
    copyToLinkedValues([this, &values](LightDevice& light, LightValues& target) {
        target.setHue(values.hue());
        // A scene is only meaningful to a light that plays the same kind of scene.
        if (light.useJavascriptScenes() == m_light.useJavascriptScenes()) {
            target.setScene(copyOfScene(values.scene()));
        }
    });
}

void LinkedControls::propagateSaturation(const LightValues& values)
{
    copyToLinkedValues([this, &values](LightDevice& light, LightValues& target) {
        target.setSaturation(values.saturation());
        if (light.useJavascriptScenes() == m_light.useJavascriptScenes()) {
            target.setScene(copyOfScene(values.scene()));
        }
    });
}

void LinkedControls::propagateTemperature(const LightValues& values)
{
    copyToLinkedValues([&values](LightDevice&, LightValues& target) { target.setTemperature(values.temperature()); });
}

void LinkedControls::propagateScene(const LightValues& values)
{
    const LightScene* scene = values.scene();
    if (!scene) {
        return;
    }
    copyToLinkedLights([this, scene](LightDevice& light) {
        // The scene a linked light plays becomes one of its favourites, so that its own controls can show it.
        FavoriteScenesManager* favourites = FavoriteScenesManager::manager(&light);
        if (!favourites || light.useJavascriptScenes() != m_light.useJavascriptScenes()) {
            return;
        }
        std::unique_ptr<LightScene> copy = scene->copy();
        favourites->saveOrAppend(*copy);
        light.setScene(std::move(copy));
    });
}
