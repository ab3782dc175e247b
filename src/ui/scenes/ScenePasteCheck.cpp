/*
 * Decides whether a scene may be stored and gives the first reason against it as translated text.
 * refusal() checks the name's length, the number of colors and each step, and for a script scene
 * goes on to parametersRefusal(). That looks up the script's descriptions through the caller's
 * function and tests each entry by its declared type. An empty optional means acceptance
 * throughout, so a returned text is the failure case.
 */
#include "ui/scenes/ScenePasteCheck.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/DurationValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"
#include "ui/kit/TextContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TextContext text{"ScenePasteCheck"};

bool isStepValid(const SceneElement& element)
{
    // The transformer's duration limits are scaled by 1000 to compare with milliseconds, so a
    // limit of 2 would stand for 2000 ms. Both ends are allowed. A time that is NaN fails, since
    // its comparisons are false.
    const double durationMs = element.durationMs();
    const double transitionMs = element.transitionMs();
    return HueValueTransformer::isValueValid(element.hue()) &&
           SaturationValueTransformer::isValueValid(element.saturation()) &&
           BrightnessValueTransformer::isValueValid(element.brightness()) &&
           durationMs >= DurationValueTransformer::minimumDurationValue * 1000.0 &&
           durationMs <= DurationValueTransformer::maximumDurationValue * 1000.0 && transitionMs >= 0.0 &&
           transitionMs <= ScenePasteCheck::maximumTransitionMs;
}

// Reads a whole number however the JSON spells it: 3 and 3.0 both give 3, while 3.5, text and
// booleans give nothing.
std::optional<qint64> wholeNumber(const Json& value)
{
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The size test must come before the cast, which is undefined for a double outside the
        // integer's range. Below 9.0e15 a double still holds whole numbers exactly.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15) {
            return static_cast<qint64>(number);
        }
    }
    return std::nullopt;
}

bool isColorText(const Json& value)
{
    return value.is_string() && ColourHelpers::fromHexString(QString::fromStdString(value.get<std::string>()));
}

bool withinLimits(qint64 number, const SceneParameterConfig& config)
{
    // A missing bound sets no limit on its side; a given one is itself allowed, so 0 and 100 both
    // pass a range of 0 to 100.
    return (!config.min() || number >= *config.min()) && (!config.max() || number <= *config.max());
}

bool isEnumKey(qint64 number, const SceneParameterConfig& config)
{
    // Without a table of choices there is nothing to compare with, so the number passes.
    if (!config.values()) {
        return true;
    }
    // The table's keys are text, so each is turned into a number before it is compared.
    const QStringList keys = config.values()->keys();
    return std::any_of(keys.begin(), keys.end(),
                       [number](const QString& key) { return SceneParameterConfig::integerFromAny(key) == number; });
}

// For a list the config's max counts entries rather than bounding a value. The shared maximum caps
// it, so a script can lower the limit but not raise it.
qint64 listLimit(const SceneParameterConfig& config)
{
    return std::min(config.max().value_or(SceneParameterConfig::maxColorListElements),
                    SceneParameterConfig::maxColorListElements);
}

bool isListOf(const Json& value, const SceneParameterConfig& config, bool (*isEntryValid)(const Json&))
{
    // The size is tested first, so an overlong list is turned down without reading its entries. An
    // empty list passes the entry test.
    return value.is_array() && static_cast<qint64>(value.size()) <= listLimit(config) &&
           std::all_of(value.begin(), value.end(), isEntryValid);
}

bool isValueValid(const Json& value, const SceneParameterConfig& config)
{
    using ValueType = SceneParameterConfig::ValueType;
    switch (config.type()) {
    case ValueType::Int: {
        const std::optional<qint64> number = wholeNumber(value);
        return number && withinLimits(*number, config);
    }
    case ValueType::IntEnum: {
        const std::optional<qint64> number = wholeNumber(value);
        return number && isEnumKey(*number, config);
    }
    case ValueType::IntList:
        return isListOf(value, config, [](const Json& entry) { return wholeNumber(entry).has_value(); });
    case ValueType::Color:
        return isColorText(value);
    case ValueType::ColorList:
        return isListOf(value, config, isColorText);
    case ValueType::String:
        return value.is_string() &&
               QString::fromStdString(value.get<std::string>()).size() <= ScenePasteCheck::maximumTextLength;
    case ValueType::Hint:
        // A hint takes no value, so a scene that holds an entry for one is refused.
        return false;
    }
    return false;
}

std::optional<QString> parametersRefusal(const LightScene& scene, const ScenePasteCheck::ParameterConfigs& configs)
{
    const SceneParameters& parameters = *scene.sceneParameters();
    const auto script = parameters.find(QStringLiteral("scene"));
    // The script's name is needed before the descriptions can be looked up, so this check comes
    // first.
    if (script == parameters.end() || !script->second.value().is_string()) {
        return text("The scene does not name its scene script.");
    }
    const std::optional<std::vector<SceneParameterConfig>> descriptions = configs(scene);
    if (!descriptions) {
        return text("The scene's script is not installed.");
    }
    for (const auto& entry : parameters) {
        const QString& name = entry.first;
        // The entry naming the script was checked above and is not looked up among the
        // descriptions.
        if (name == script->first) {
            continue;
        }
        const auto config = std::find_if(descriptions->begin(), descriptions->end(),
                                         [&name](const SceneParameterConfig& each) { return each.name() == name; });
        // The loop runs over what the scene holds, so an undeclared name is refused here, while a
        // declared parameter the scene lacks passes; the editors then show its default.
        if (config == descriptions->end()) {
            return text("The scene has a parameter its script does not know.");
        }
        if (!isValueValid(entry.second.value(), *config)) {
            return text("A parameter of the scene is out of range.");
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> ScenePasteCheck::refusal(const LightScene& scene, const ParameterConfigs& parameterConfigs)
{
    // The limit for text parameters serves for the name too; a name of exactly 1024 UTF-16 units
    // still passes.
    if (scene.name().size() > maximumTextLength) {
        return text("The scene's name is too long.");
    }
    if (scene.count() > LightScene::maxSceneColors) {
        return text("The scene has more colors than a scene can hold.");
    }
    const QList<const SceneElement*> steps = scene.scene();
    if (!std::all_of(steps.begin(), steps.end(), [](const SceneElement* step) { return isStepValid(*step); })) {
        return text("A color of the scene is out of range.");
    }
    if (scene.isJavascriptScene()) {
        // The steps of a script scene have been checked by now as well; its parameters come on top
        // of that.
        return parametersRefusal(scene, parameterConfigs);
    }
    return std::nullopt;
}
