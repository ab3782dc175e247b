#include "remote/RemoteLightsEditor.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneControl.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

namespace {

// A strip that is asked for a colour or a temperature leaves its scene first.
bool leavesScene(const Json& lights)
{
    return lights.contains("hue") || lights.contains("saturation") || lights.contains("temperature");
}

// Sets the member, when the request has it, through the light's own edit, which keeps it within the light's range;
// true when the working value differs afterwards. The working values are read afresh: a favourite scene that was
// just played may have replaced them.
template <typename Value, typename Write>
bool applyMember(const Json& lights, const char* name, LightDevice& light, Value (LightValues::*read)() const,
                 Write write)
{
    const auto member = lights.find(name);
    const LightValues* values = light.currentLightValues();
    if (member == lights.end() || !values) {
        return false;
    }
    const Value before = (values->*read)();
    (light.*write)(member->get<Value>());
    values = light.currentLightValues();
    return values && (values->*read)() != before;
}

} // namespace

RemoteLightsEditor::RemoteLightsEditor(NotificationCenter& notificationCenter)
    : m_notificationCenter(notificationCenter)
{
}

RemoteLightChange RemoteLightsEditor::applyValidatedLights(Json lights, LightDevice& light) const
{
    MainThread::assertMainThread("RemoteLightsEditor::applyValidatedLights");
    RemoteLightChange changes;
    const LightValues* values = light.currentLightValues();
    const LightScene* runningScene = values ? values->scene() : nullptr;
    if (LightSceneControl* scenes = light.sceneControl()) {
        if (const auto sceneId = lights.find("sceneId"); sceneId != lights.end()) {
            const QString id = JsonCoding::toQString(sceneId->get<std::string>());
            if (!runningScene || runningScene->id() != id) {
                activateFavoriteScene(id, light, *scenes);
                changes.scene = true;
            }
        } else if (leavesScene(lights)) {
            changes.scene = runningScene != nullptr;
            lights["scene"] = nullptr;
        }
    }
    lights.erase("sceneId");
    // The scene goes before any colour is written: with linked controls the linked strips copy the scene along
    // with hue and saturation, and would take up the scene this light is leaving (and, for a linked request to
    // every strip, hand it back to the strips already done).
    if (lights.contains("scene")) {
        light.leaveScene();
    }
    changes.on = applyMember(lights, "on", light, &LightValues::lightIsOn, &LightDevice::setPowerOn);
    changes.brightness =
        applyMember(lights, "brightness", light, &LightValues::brightness, &LightDevice::setBrightness);
    changes.saturation =
        applyMember(lights, "saturation", light, &LightValues::saturation, &LightDevice::setSaturation);
    changes.hue = applyMember(lights, "hue", light, &LightValues::hue, &LightDevice::setHue);
    changes.temperature =
        applyMember(lights, "temperature", light, &LightValues::temperature, &LightDevice::setColorTemperature);
    postRemoteChangeNotifications(light, changes);
    return changes;
}

void RemoteLightsEditor::activateFavoriteScene(const QString& id, LightDevice& light, LightSceneControl& scenes)
{
    FavoriteScenesManager* store = FavoriteScenesManager::manager(&light);
    if (!store) {
        return;
    }
    const qsizetype index = store->favoriteSceneIdentifiers().indexOf(id);
    if (index < 0) {
        return;
    }
    if (std::unique_ptr<LightScene> scene = store->scene(static_cast<int>(index))) {
        scenes.ensureSceneMode(std::move(scene));
    }
}

void RemoteLightsEditor::postRemoteChangeNotifications(LightDevice& light, const RemoteLightChange& changes) const
{
    const QVariantMap userInfo{{QStringLiteral("origin"), origin}};
    const std::pair<bool, QLatin1String> notifications[] = {
        {changes.scene, DeviceNotifications::favoriteSceneDidChange},
        {changes.on, DeviceNotifications::lightsDidSwitch},
        {changes.brightness, DeviceNotifications::brightnessDidChange},
        {changes.temperature, DeviceNotifications::colorTemperatureDidChange},
    };
    for (const auto& [changed, name] : notifications) {
        if (changed) {
            m_notificationCenter.post(name, &light, userInfo);
        }
    }
}
