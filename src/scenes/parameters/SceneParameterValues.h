#pragma once

#include "scenes/parameters/SceneParameterConfig.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class LightScene;

// Reading and writing the parameter values of a script scene against its script's parameter descriptions, and the
// colours its colour parameters hold as "#RRGGBB" texts. The values live in the scene's parameters next to "scene",
// the identifier of the script; every store replaces the whole map through the scene's setter, so its observers see
// each change.
//
// The wanted type of a read is qint64 ("int", "int_enum"), QString ("string", "color") or QStringList
// ("color_list"). A number counts as an integer when it holds a whole value.
class SceneParameterValues final {
public:
    SceneParameterValues() = delete;

    // The stored value when the scene holds one for the parameter, else the parameter's default; nothing when the
    // value found is of another type (a stored value of the wrong type does not fall back to the default).
    template <typename T>
    static std::optional<T> parameterValue(const LightScene& scene, const SceneParameterConfig& config);

    // The value in a plain parameter map when it is of the wanted type, else the parameter's default: unlike
    // parameterValue(), an entry of the wrong type falls back to the default.
    template <typename T>
    static std::optional<T> valueOrDefaultFromConfig(const SceneParameterConfig& config, const QVariantMap& parameters);

    // Stores the value under the parameter's name and answers whether it did. A "hint" has no value and an
    // "int_list" no editor, so neither stores anything; a value that does not fit the type (a whole number for
    // "int" and "int_enum", a text for "string", a colour text for "color", a list of texts for "color_list") is
    // logged and not stored. The scene's parameters keep naming the script: a scene without them (or without a text
    // "scene") gets its own id under "scene", as its plain form would name it.
    static bool setParameterValue(LightScene& scene, const SceneValue& value, const SceneParameterConfig& config);

    // The colour of a "color" parameter; nothing for another type or a value that is no colour text.
    static std::optional<QColor> colorForParameterConfig(LightScene& scene, const SceneParameterConfig& config);
    // The colours of a "color_list" parameter in order, entries that are no colour text left out; nothing for
    // another type, without a list or when no entry is a colour.
    static std::optional<QList<QColor>> colorsForParameterConfig(LightScene& scene, const SceneParameterConfig& config);
    // One colour of a "color_list" parameter; nothing when the index is outside the list or its entry is no colour.
    static std::optional<QColor> colorAtIndexForParameterConfig(LightScene& scene, qsizetype index,
                                                                const SceneParameterConfig& config);
    // Puts the colour at the index of a "color_list" parameter's list and stores the list. With keepBrightness the
    // new colour takes the brightness of the one it replaces. False, with nothing stored, for another type, an
    // invalid colour, without a list, for an index outside it, or (with keepBrightness) when the present entry is no
    // colour.
    static bool replaceParameterColor(LightScene& scene, qsizetype index, const QColor& colour, bool keepBrightness,
                                      const SceneParameterConfig& config);

    // The colours shown for a script scene: the script's own colours when any of them converts; else those of the
    // "color" and "color_list" parameters, in the order of the descriptions; nothing when no colour results.
    static std::optional<QList<QColor>> colorsFromParameters(const QVariantMap& parameters,
                                                             const QList<SceneParameterConfig>& configs,
                                                             const std::optional<QStringList>& sceneColors);
};
