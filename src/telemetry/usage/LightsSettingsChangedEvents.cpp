/*
 * Builds the property sets of the light-change events. Each event lists only its own values and
 * passes them through withOrigin, which adds where the change came from; LightEvent::properties
 * then lays the result over the light's identity. As the event name is the same for all of them,
 * the set of keys is what tells one kind from another.
 */
#include "telemetry/usage/LightsSettingsChangedEvents.h"

namespace {

// Shared by several events, so that a state or brightness is reported under the same key whichever
// change carried it.
const QString onKey = QStringLiteral("on");
const QString brightnessKey = QStringLiteral("brightness");

} // namespace

LightsSwitchedEvent::LightsSwitchedEvent(DeviceBaseInfo baseInfo, QString origin, bool lightsOn)
    : LightsSettingsChangedEvent(std::move(baseInfo), std::move(origin)), lightsOn(lightsOn)
{
}

// With lightsOn true and origin "ui" this gives "on" true and "origin" "ui"; properties() then
// adds the four identity keys, six in all.
PropertyMap LightsSwitchedEvent::ownProperties() const
{
    return withOrigin({{onKey, lightsOn}});
}

LightsBrightnessChangedEvent::LightsBrightnessChangedEvent(DeviceBaseInfo baseInfo, QString origin, qint64 brightness)
    : LightsSettingsChangedEvent(std::move(baseInfo), std::move(origin)), brightness(brightness)
{
}

// Brightness without "on" marks a plain brightness change; adding the on state here would blur
// that.
PropertyMap LightsBrightnessChangedEvent::ownProperties() const
{
    return withOrigin({{brightnessKey, brightness}});
}

LightsColorTemperatureChangedEvent::LightsColorTemperatureChangedEvent(DeviceBaseInfo baseInfo, QString origin,
                                                                       qint64 temperature)
    : LightsSettingsChangedEvent(std::move(baseInfo), std::move(origin)), temperature(temperature)
{
}

PropertyMap LightsColorTemperatureChangedEvent::ownProperties() const
{
    return withOrigin({{QStringLiteral("temperature"), temperature}});
}

LightsFavoriteColorChangedEvent::LightsFavoriteColorChangedEvent(DeviceBaseInfo baseInfo, QString origin, bool lightsOn,
                                                                 qint64 brightness, qint64 hue, qint64 saturation)
    : LightsSettingsChangedEvent(std::move(baseInfo), std::move(origin)), lightsOn(lightsOn), brightness(brightness),
      hue(hue), saturation(saturation)
{
}

// Hue and saturation set this apart from a scene, which also sends "on" and "brightness".
PropertyMap LightsFavoriteColorChangedEvent::ownProperties() const
{
    return withOrigin({{onKey, lightsOn},
                       {brightnessKey, brightness},
                       {QStringLiteral("hue"), hue},
                       {QStringLiteral("saturation"), saturation}});
}

LightsFavoriteSceneChangedEvent::LightsFavoriteSceneChangedEvent(DeviceBaseInfo baseInfo, QString origin, bool lightsOn,
                                                                 qint64 brightness, QString sceneName,
                                                                 qint64 numSceneElements)
    : LightsSettingsChangedEvent(std::move(baseInfo), std::move(origin)), lightsOn(lightsOn), brightness(brightness),
      sceneName(std::move(sceneName)), numSceneElements(numSceneElements)
{
}

// The scene's name and element count take the place of hue and saturation.
PropertyMap LightsFavoriteSceneChangedEvent::ownProperties() const
{
    return withOrigin({{onKey, lightsOn},
                       {brightnessKey, brightness},
                       {QStringLiteral("scene_name"), sceneName},
                       {QStringLiteral("num_scene_elements"), numSceneElements}});
}
