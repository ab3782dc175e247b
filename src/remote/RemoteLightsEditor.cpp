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

} // namespace

RemoteLightsEditor::RemoteLightsEditor(NotificationCenter& notificationCenter)
    : m_notificationCenter(notificationCenter)
{
}

RemoteLightChange RemoteLightsEditor::applyValidatedLights(Json lights, LightDevice& light) const
{
    MainThread::assertMainThread("RemoteLightsEditor::applyValidatedLights");
    RemoteLightChange changes;
    LightValues* values = light.currentLightValues();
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
    // The favourite scene may have replaced the working values.
    values = light.currentLightValues();
    if (!values) {
        postRemoteChangeNotifications(light, changes);
        return changes;
    }
    // The scene goes before any colour is written: with linked controls the linked strips copy the scene along
    // with hue and saturation, and would take up the scene this light is leaving (and, for a linked request to
    // every strip, hand it back to the strips already done).
    if (lights.contains("scene")) {
        values->setScene(nullptr);
    }
    if (const auto on = lights.find("on"); on != lights.end()) {
        changes.on = on->get<bool>() != values->lightIsOn();
        values->setOn(on->get<bool>() ? 1 : 0);
    }
    if (const auto brightness = lights.find("brightness"); brightness != lights.end()) {
        changes.brightness = brightness->get<double>() != values->brightness();
        values->setBrightness(brightness->get<double>());
    }
    if (const auto saturation = lights.find("saturation"); saturation != lights.end()) {
        changes.saturation = saturation->get<double>() != values->saturation();
        values->setSaturation(saturation->get<double>());
    }
    if (const auto hue = lights.find("hue"); hue != lights.end()) {
        changes.hue = hue->get<double>() != values->hue();
        values->setHue(hue->get<double>());
    }
    if (const auto temperature = lights.find("temperature"); temperature != lights.end()) {
        const auto mired = temperature->get<qint64>();
        changes.temperature = mired != values->temperature();
        values->setTemperature(mired);
    }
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
