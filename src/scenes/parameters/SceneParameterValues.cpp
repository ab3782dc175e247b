/*
 * Turns the loosely typed values a script scene keeps in its parameters into typed C++ values and
 * colours, and writes changed values back. Parameter reads go through valueAs(), which accepts or
 * refuses one JSON value for one wanted type, and fitsType() applies matching checks before a
 * store. The colour getters read the scene's plain parameter map and fall back to defaults,
 * whereas replaceParameterColor() takes its list from parameterValue(), changes one entry and
 * stores the whole list. Both ways of writing end in setParameterValue(), which hands the scene a
 * complete new map.
 */
#include "scenes/parameters/SceneParameterValues.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/logging/Logger.h"

#include <utility>

namespace {

using ValueType = SceneParameterConfig::ValueType;

// Declared without a body: the wanted types specialised below convert, and asking for another one
// fails to build instead of converting loosely.
template <typename T> std::optional<T> valueAs(const Json& json);

template <> std::optional<qint64> valueAs<qint64>(const Json& json)
{
    return JsonCoding::integralValue(json);
}

template <> std::optional<QString> valueAs<QString>(const Json& json)
{
    // The kind is tested first because get_ref() throws for a value that holds no string.
    if (!json.is_string()) {
        return std::nullopt;
    }
    return JsonCoding::toQString(json.get_ref<const std::string&>());
}

// All or nothing: one element that is no text refuses the whole list, so an index into the result
// matches the index in the array. An empty array gives an empty list, which counts as a value.
template <> std::optional<QStringList> valueAs<QStringList>(const Json& json)
{
    if (!json.is_array()) {
        return std::nullopt;
    }
    QStringList texts;
    for (const Json& element : json) {
        std::optional<QString> text = valueAs<QString>(element);
        if (!text) {
            return std::nullopt;
        }
        texts.append(std::move(*text));
    }
    return texts;
}

// The description holds its default as given, so the type is checked here at each read; a default
// of another type counts as none.
template <typename T> std::optional<T> defaultOf(const SceneParameterConfig& config)
{
    return config.defaultValue() ? valueAs<T>(config.defaultValue()->value()) : std::nullopt;
}

// Uses the conversions of the reads, so that a value accepted here can be read back for the same
// parameter. A colour list passes once its entries are all texts, whether or not they are colours.
bool fitsType(const Json& value, ValueType type)
{
    switch (type) {
    case ValueType::Int:
    case ValueType::IntEnum:
        return valueAs<qint64>(value).has_value();
    case ValueType::String:
        return value.is_string();
    case ValueType::Color: {
        const std::optional<QString> text = valueAs<QString>(value);
        return text && ColourHelpers::fromHexString(*text);
    }
    case ValueType::ColorList:
        return valueAs<QStringList>(value).has_value();
    // No value fits these two kinds; setParameterValue() turns them away earlier and without a log
    // line.
    case ValueType::IntList:
    case ValueType::Hint:
        break;
    }
    return false;
}

// A missing text and a text that is no colour end alike, as nothing, so callers need a single
// test.
std::optional<QColor> colourOf(const std::optional<QString>& text)
{
    return text ? ColourHelpers::fromHexString(*text) : std::nullopt;
}

// The colours of the texts that are colour texts, in order.
QList<QColor> coloursOf(const QStringList& texts)
{
    QList<QColor> colours;
    for (const QString& text : texts) {
        if (const std::optional<QColor> colour = ColourHelpers::fromHexString(text)) {
            colours.append(*colour);
        }
    }
    return colours;
}

// An empty list becomes nothing, so callers can tell from the optional alone whether there is a
// colour to show.
std::optional<QList<QColor>> nonEmpty(QList<QColor> colours)
{
    return colours.isEmpty() ? std::nullopt : std::optional<QList<QColor>>(std::move(colours));
}

// The texts of a "color_list" parameter as the scene's script would see them.
std::optional<QStringList> colourTexts(LightScene& scene, const SceneParameterConfig& config)
{
    if (config.type() != ValueType::ColorList) {
        return std::nullopt;
    }
    return SceneParameterValues::valueOrDefaultFromConfig<QStringList>(config, scene.sceneParametersForJavascript());
}

} // namespace

template <typename T>
std::optional<T> SceneParameterValues::parameterValue(const LightScene& scene, const SceneParameterConfig& config)
{
    if (const OptionalSceneParameters& parameters = scene.sceneParameters()) {
        const auto found = parameters->find(config.name());
        if (found != parameters->end()) {
            // A found entry settles the answer even when it does not convert: with 5 stored for a
            // parameter whose default is "#FF0000", a read as QString gives nothing.
            return valueAs<T>(found->second.value());
        }
    }
    return defaultOf<T>(config);
}

// A refused entry drops through to the last line: with 5 in the map and the default "#FF0000", a
// read as QString gives "#FF0000".
template <typename T>
std::optional<T> SceneParameterValues::valueOrDefaultFromConfig(const SceneParameterConfig& config,
                                                                const QVariantMap& parameters)
{
    const auto found = parameters.constFind(config.name());
    if (found != parameters.constEnd()) {
        // The entry may be a plain value or a box; both read alike once boxed.
        if (std::optional<T> value = valueAs<T>(SceneValue(found.value()).value())) {
            return value;
        }
    }
    return defaultOf<T>(config);
}

// The template bodies stand in this file, so other files can link only to the types instantiated
// here. A new wanted type needs a valueAs() specialisation and one instantiation for each of the
// two templates.
template std::optional<qint64> SceneParameterValues::parameterValue<qint64>(const LightScene&,
                                                                            const SceneParameterConfig&);
template std::optional<QString> SceneParameterValues::parameterValue<QString>(const LightScene&,
                                                                              const SceneParameterConfig&);
template std::optional<QStringList> SceneParameterValues::parameterValue<QStringList>(const LightScene&,
                                                                                      const SceneParameterConfig&);
template std::optional<qint64> SceneParameterValues::valueOrDefaultFromConfig<qint64>(const SceneParameterConfig&,
                                                                                      const QVariantMap&);
template std::optional<QString> SceneParameterValues::valueOrDefaultFromConfig<QString>(const SceneParameterConfig&,
                                                                                        const QVariantMap&);
template std::optional<QStringList>
SceneParameterValues::valueOrDefaultFromConfig<QStringList>(const SceneParameterConfig&, const QVariantMap&);

bool SceneParameterValues::setParameterValue(LightScene& scene, const SceneValue& value,
                                             const SceneParameterConfig& config)
{
    if (config.type() == ValueType::Hint || config.type() == ValueType::IntList) {
        return false;
    }
    // Only the type is checked; the min and max of the description play no part in the decision.
    if (!fitsType(value.value(), config.type())) {
        // The three texts go in through one arg() call, so a "%2" inside the value is logged as it
        // stands and not replaced.
        LD_LOG(Error, General,
               QStringLiteral("value %1 does not fit the %2 parameter \"%3\"; not stored")
                   .arg(QString::fromUtf8(JsonCoding::dump(value.value())),
                        SceneParameterConfig::rawValue(config.type()), config.name()));
        return false;
    }
    // Changes are made on a map of its own, empty for a scene without parameters, so the scene is
    // set once, with the finished map.
    SceneParameters parameters = scene.sceneParameters().value_or(SceneParameters());
    // The name cannot be the reserved "scene", which SceneParameterConfig does not accept, so this
    // never overwrites the script's identifier.
    parameters.insert_or_assign(config.name(), value);
    // Without "scene" the parameters would name no script: the scene would read as classic, and its script would
    // be found only through its id.
    if (!sceneID(parameters)) {
        for (auto& [key, identifier] : sceneParametersForIdentifier(scene.id())) {
            parameters.insert_or_assign(key, std::move(identifier));
        }
    }
    scene.setSceneParameters(std::move(parameters));
    return true;
}

std::optional<QColor> SceneParameterValues::colorForParameterConfig(LightScene& scene,
                                                                    const SceneParameterConfig& config)
{
    if (config.type() != ValueType::Color) {
        return std::nullopt;
    }
    return colourOf(valueOrDefaultFromConfig<QString>(config, scene.sceneParametersForJavascript()));
}

std::optional<QList<QColor>> SceneParameterValues::colorsForParameterConfig(LightScene& scene,
                                                                            const SceneParameterConfig& config)
{
    const std::optional<QStringList> texts = colourTexts(scene, config);
    return texts ? nonEmpty(coloursOf(*texts)) : std::nullopt;
}

// Positions count in the list of texts, not among the colours colorsForParameterConfig() gives: in
// "#FF0000", "x", "#0000FF" the blue entry has index 2 here but is the second colour there.
std::optional<QColor> SceneParameterValues::colorAtIndexForParameterConfig(LightScene& scene, qsizetype index,
                                                                           const SceneParameterConfig& config)
{
    const std::optional<QStringList> texts = colourTexts(scene, config);
    if (!texts || index < 0 || index >= texts->size()) {
        return std::nullopt;
    }
    return ColourHelpers::fromHexString(texts->at(index));
}

bool SceneParameterValues::replaceParameterColor(LightScene& scene, qsizetype index, const QColor& colour,
                                                 bool keepBrightness, const SceneParameterConfig& config)
{
    if (config.type() != ValueType::ColorList || !colour.isValid()) {
        return false;
    }
    // While the scene has stored nothing for the parameter this is the default list, so changing
    // one colour of a default of three stores all three.
    std::optional<QStringList> texts = parameterValue<QStringList>(scene, config);
    if (!texts) {
        return false;
    }
    QColor stored = colour;
    if (keepBrightness) {
        const std::optional<QColor> present = colorAtIndexForParameterConfig(scene, index, config);
        if (!present) {
            return false;
        }
        // The brightness handed on is the HSV value from 0 to 1: for a present colour of "#800000"
        // it is 128/255, about 0.5.
        stored = ColourHelpers::colorWithBrightness(colour, present->valueF());
    }
    // Without keepBrightness nothing has tested the index yet, and the assignment below must stay
    // inside the list.
    if (index < 0 || index >= texts->size()) {
        return false;
    }
    (*texts)[index] = ColourHelpers::hexString(stored);
    return setParameterValue(scene, SceneValue(QVariant(*texts)), config);
}

std::optional<QList<QColor>> SceneParameterValues::colorsFromParameters(const QVariantMap& parameters,
                                                                        const QList<SceneParameterConfig>& configs,
                                                                        const std::optional<QStringList>& sceneColors)
{
    if (sceneColors) {
        if (std::optional<QList<QColor>> colours = nonEmpty(coloursOf(*sceneColors))) {
            return colours;
        }
    }
    // Single colours and lists join into one flat list with duplicates kept: a "color" followed by
    // a "color_list" of two gives three entries. A parameter without a colour adds nothing and
    // does not end the loop.
    QList<QColor> colours;
    for (const SceneParameterConfig& config : configs) {
        if (config.type() == ValueType::Color) {
            if (const std::optional<QColor> colour = colourOf(valueOrDefaultFromConfig<QString>(config, parameters))) {
                colours.append(*colour);
            }
        } else if (config.type() == ValueType::ColorList) {
            colours.append(
                coloursOf(valueOrDefaultFromConfig<QStringList>(config, parameters).value_or(QStringList())));
        }
    }
    return nonEmpty(std::move(colours));
}
