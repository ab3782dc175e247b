/*
 * Builds the JSON records that both the replies and the notifications send. lightsDictionary
 * describes the present state of a light, and configurationDictionary wraps such a record with the
 * device ID, the battery and, on request, the favourites. An empty optional means that the light
 * lacks what the record needs; optional parts are then left out of the enclosing record, while a
 * missing accessory info makes the whole record fail. Nothing is cached, so each call reads the
 * light afresh.
 */
#include "remote/RemoteRecords.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/RoundedMiredToKelvinValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <cmath>

namespace {

// Halves away from zero, as the clients' integer limits have always been rounded.
qint64 rounded(double value)
{
    // For example, 2.5 becomes 3 and -2.5 becomes -3.
    return std::llround(value);
}

Json jsonNumber(const QVariant& value)
{
    // Keeps a double as a JSON number with its fraction and writes the rest as integers, so the
    // transformer's result type decides the form the client sees. An invalid variant becomes 0.
    if (value.typeId() == QMetaType::Double) {
        return value.toDouble();
    }
    return value.toLongLong();
}

} // namespace

std::optional<Json> RemoteRecords::deviceInfoDictionary(const LightDevice* device)
{
    // A null device and a light without accessory info end the same way; callers skip the light
    // and log it.
    const AccessoryInfo* info = device ? device->currentAccessoryInfo() : nullptr;
    if (!info) {
        return std::nullopt;
    }
    return Json{{"deviceID", JsonCoding::toStdString(info->serialNumber())},
                {"type", info->hardwareBoardType()},
                {"firmwareVersion", JsonCoding::toStdString(info->firmwareVersion())},
                {"firmwareVersionBuild", info->firmwareBuildNumber()},
                {"name", JsonCoding::toStdString(device->name())}};
}

std::optional<Json> RemoteRecords::lightsDictionary(const LightDevice& light)
{
    const LightValues* values = light.currentLightValues();
    if (!values) {
        return std::nullopt;
    }
    Json record = {{"on", values->lightIsOn()},
                   {"brightness", values->brightness()},
                   {"brightnessMin", rounded(light.minimumBrightness())},
                   {"brightnessMax", rounded(light.maximumBrightness())}};
    // The three modes exclude each other, with the scene first: while one is set, neither
    // temperature nor hue and saturation are reported, even if the light has values for them.
    // Power, brightness and its limits are there in every mode.
    if (const LightScene* scene = values->scene()) {
        record["sceneId"] = JsonCoding::toStdString(scene->id());
    } else if (values->temperatureBased()) {
        // A light may report 0 mired, which has no kelvin: the group is left out rather than made up.
        if (const std::optional<qint64> temperature = kelvin(values->temperature())) {
            record["temperature"] = *temperature;
            record["temperatureMin"] = temperatureMin;
            record["temperatureMax"] = temperatureMax;
        }
    } else {
        record["hue"] = values->hue();
        record["saturation"] = values->saturation();
    }
    return record;
}

std::optional<Json> RemoteRecords::batteryDictionary(const LightDevice& light)
{
    const BatteryInfo* battery = light.batteryInfo();
    // Both tests are needed: the light must be a battery model and must also have battery
    // information. Settings that are absent do not drop the record; bypass mode is then reported
    // as false.
    if (!light.hasBattery() || !battery) {
        return std::nullopt;
    }
    const LightSettings* settings = light.currentLightSettings();
    return Json{{"level", static_cast<double>(battery->level())},
                {"connectedToPowerSupply", battery->powerSource() == BatteryInfo::PowerSource::ExternalSupply},
                {"bypassMode", settings ? settings->bypassBattery() : false}};
}

Json RemoteRecords::colorDictionary(const QColor& colour)
{
    // The HSV components are fractions from 0 to 1; the reverse transformers turn them into the
    // units used on the wire.
    const QColor hsv = colour.toHsv();
    // Qt gives an achromatic colour the hue -1; it has hue 0 like any grey.
    const double hue = std::max(0.0, static_cast<double>(hsv.hsvHueF()));
    return Json{{"hue", jsonNumber(HueValueTransformer().reverseTransformedValue(hue))},
                {"saturation", jsonNumber(SaturationValueTransformer().reverseTransformedValue(
                                   static_cast<double>(hsv.hsvSaturationF())))},
                {"brightness",
                 jsonNumber(BrightnessValueTransformer().reverseTransformedValue(static_cast<double>(hsv.valueF())))}};
}

Json RemoteRecords::sceneDictionary(const LightScene& scene, const SceneColors& sceneColors)
{
    const auto step = [](const SceneElement& element) {
        return Json{{"hue", element.hue()}, {"saturation", element.saturation()}, {"brightness", element.brightness()}};
    };
    Json elements = Json::array();
    std::optional<QList<QColor>> derived;
    // Legacy scenes keep their stored elements, and so does any scene when no colour source was
    // given, since calling an empty one would throw.
    if (!scene.isLegacyScene() && sceneColors) {
        derived = sceneColors(scene);
    }
    // Tests whether the source gave a list, not whether the list has entries: an empty list yields
    // empty "sceneElements", and only no list at all falls back to the stored elements.
    if (derived) {
        for (const QColor& colour : *derived) {
            if (const std::unique_ptr<SceneElement> element = SceneElement::fromColor(colour)) {
                elements.push_back(step(*element));
            }
        }
    } else {
        for (const SceneElement* element : scene.scene()) {
            elements.push_back(step(*element));
        }
    }
    return Json{{"id", JsonCoding::toStdString(scene.id())},
                {"name", JsonCoding::toStdString(scene.name())},
                {"sceneElements", std::move(elements)}};
}

std::optional<Json> RemoteRecords::favoriteColorsList(LightDevice& light)
{
    FavoriteColorsManager* store = FavoriteColorsManager::manager(&light);
    // No store means no "favoriteColors" member in the configuration, whereas a store without
    // colours gives an empty array.
    if (!store) {
        return std::nullopt;
    }
    Json list = Json::array();
    for (const QColor& colour : store->colors()) {
        list.push_back(colorDictionary(colour));
    }
    return list;
}

std::optional<Json> RemoteRecords::favoriteScenesList(LightDevice& light, const SceneColors& sceneColors)
{
    FavoriteScenesManager* store = FavoriteScenesManager::manager(&light);
    if (!store) {
        return std::nullopt;
    }
    Json list = Json::array();
    const qsizetype count = store->favoriteSceneIdentifiers().size();
    for (int index = 0; index < count; ++index) {
        // A scene the store cannot produce is skipped, so positions may shift: if the second of
        // three is missing, the third becomes the second entry. Clients have to refer to a scene
        // by its id, not by its place.
        if (const std::unique_ptr<LightScene> scene = store->scene(index)) {
            list.push_back(sceneDictionary(*scene, sceneColors));
        }
    }
    return list;
}

std::optional<Json> RemoteRecords::configurationDictionary(LightDevice& light, const Json& lights, bool addFavorites,
                                                           const SceneColors& sceneColors)
{
    const AccessoryInfo* info = light.currentAccessoryInfo();
    if (!info) {
        return std::nullopt;
    }
    Json record = {{"deviceID", JsonCoding::toStdString(info->serialNumber())}, {"lights", lights}};
    if (std::optional<Json> battery = batteryDictionary(light)) {
        record["battery"] = std::move(*battery);
    }
    // Both favourites are independent of each other: a light with only one of the stores gets only
    // that member.
    if (addFavorites) {
        if (std::optional<Json> colours = favoriteColorsList(light)) {
            record["favoriteColors"] = std::move(*colours);
        }
        if (std::optional<Json> scenes = favoriteScenesList(light, sceneColors)) {
            record["favoriteScenes"] = std::move(*scenes);
        }
    }
    return record;
}

std::optional<qint64> RemoteRecords::kelvin(qint64 mired)
{
    // Kelvin is one million divided by mired, so 200 mired are 5000 K, and 0 mired has no value to
    // return.
    return RoundedMiredToKelvinValueTransformer().convertMiredToKelvin(mired);
}
