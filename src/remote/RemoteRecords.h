#pragma once

#include "foundation/json/JsonCoding.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>

class LightDevice;
class LightScene;

// The JSON objects that describe a light to the control server's clients: a device record naming it, a lights
// record with its working values, a battery record, favourite colours and scenes, and a configuration record that
// gathers them. Every builder reads the light's working copies, so a change shows before the light confirms it, and
// gives nothing when the light lacks what its record needs.
//
// Main thread only: the lights and the favourites stores live there.
class RemoteRecords final {
public:
    RemoteRecords() = delete;

    // The colours a script scene shows as its script derives them: the script's own colours, else those of its
    // colour parameters; nothing when the script is not loaded or gives none. The scripts are the program's (the
    // application hands in the source the favourites draw with); without a source, script scenes report the steps
    // stored with them.
    using SceneColors = std::function<std::optional<QList<QColor>>(const LightScene& scene)>;

    // The ends of the controls' range, 143 and 344 mired, in the kelvin of the lights record. The larger kelvin is
    // the minimum: clients read them that way.
    static constexpr qint64 temperatureMin = 7000;
    static constexpr qint64 temperatureMax = 2900;

    static std::optional<Json> deviceInfoDictionary(const LightDevice* device);
    static std::optional<Json> lightsDictionary(const LightDevice& light);
    static std::optional<Json> batteryDictionary(const LightDevice& light);
    static Json colorDictionary(const QColor& colour);
    // A classic scene's steps are its stored ones; a script scene's are the colours its script derives, else the
    // stored ones.
    static Json sceneDictionary(const LightScene& scene, const SceneColors& sceneColors = {});
    static std::optional<Json> favoriteColorsList(LightDevice& light);
    static std::optional<Json> favoriteScenesList(LightDevice& light, const SceneColors& sceneColors = {});
    static std::optional<Json> configurationDictionary(LightDevice& light, const Json& lights, bool addFavorites,
                                                       const SceneColors& sceneColors = {});

    // The kelvin of a stored mired value, rounded to a multiple of 50; nothing for 0 mired, which has none.
    static std::optional<qint64> kelvin(qint64 mired);
};
