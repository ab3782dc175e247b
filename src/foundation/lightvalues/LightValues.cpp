/*
 * Reads a light's reported state from JSON into a record, announces edits to it and writes it back
 * as an upload body. Decoding starts from a fresh record whose limits run from 0 to 100, lets
 * either the plain or the scene reader fill it through the setters, and puts the device's limits
 * in place last. Edits made afterwards go through the same setters, where the maximum caps the
 * brightness. Copying and comparing work on the stored fields and leave the limits out of the
 * decision, so a confirmed record and its working copy start out equal.
 */
#include "foundation/lightvalues/LightValues.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"
#include "foundation/lightvalues/JsonWriteCheck.h"
#include "foundation/lightvalues/LightColour.h"
#include "foundation/logging/Logger.h"

#include <algorithm>
#include <utility>

namespace {

// The same mired value a new record starts with, so resetting a freshly built record for a scene
// leaves its temperature unchanged.
constexpr qint64 sceneTemperature = 250;
// What a light that reports no brightness is taken to shine at.
constexpr double unreportedBrightness = 80.0;

DecodeError failure(LightValuesError error)
{
    return DecodeError{LightValues::errorDescription(error)};
}

// A light without scene: white when it reports a temperature (unless the model's temperature is to be ignored),
// colour when it reports hue and saturation, else the initial white.
std::optional<DecodeError> readPlainLight(const Json& light, StrictMemberReader& reader, const DecodingOptions& options,
                                          LightValues& values)
{
    // Older firmware reports "on" as a Boolean; anything unreadable counts as off.
    const std::optional<qint64> on = JsonCoding::integer(light, "on");
    // An integer takes precedence over a Boolean. A reported 2 is stored as 2, which lightIsOn()
    // counts as off; true is stored as 1, and a missing value as 0.
    const std::optional<bool> onFlag = JsonCoding::boolean(light, "on");
    values.setOn(on.value_or(onFlag.value_or(false) ? 1 : 0));
    const std::optional<double> brightness = reader.number("brightness");
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // Through the setter while the record's maximum is still full: a light never shines brighter than full, so a higher
    // report reads as full. The model's own limits come after reading, so a report above them is kept as the light
    // said it.
    values.setBrightness(brightness.value_or(unreportedBrightness));
    // A temperature ends the reading here, so hue and saturation in the same report are not looked
    // at. When temperatures are ignored, a light that reports nothing else keeps the white at 250
    // mired it was built with.
    if (!options.ignoreTemperature) {
        const std::optional<qint64> temperature = reader.integer("temperature");
        if (!reader.ok()) {
            return DecodeError{reader.error()};
        }
        if (temperature) {
            values.setTemperature(*temperature);
            values.setTemperatureBased(true);
            return std::nullopt;
        }
    }
    const std::optional<double> hue = reader.number("hue");
    const std::optional<double> saturation = reader.number("saturation");
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // One of the two without the other is not a colour: the record then stays white.
    if (hue && saturation) {
        values.setHue(*hue);
        values.setSaturation(*saturation);
        values.setTemperatureBased(false);
    }
    return std::nullopt;
}

// A light playing a scene: a classic scene carries its steps and their count, a script scene the script's
// parameters as metadata (with the script's identifier under "scene").
std::optional<DecodeError> readSceneLight(StrictMemberReader& reader, std::optional<qint64> elementCount,
                                          const Json* metaData, LightValues& values)
{
    // Read through the strict reader, without the Boolean fallback a plain light gets; a missing
    // value counts as off.
    const std::optional<qint64> on = reader.integer("on");
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    values.setOn(on.value_or(0));
    values.setTemperatureBased(false);
    values.resetColorForScene();
    const std::optional<double> brightness = reader.number("brightness");
    // Each member is read only when the one before it was there, so the first gap decides the
    // error. Without a brightness, for instance, the answer is MissingSceneBrightness even if the
    // id is malformed too.
    const std::optional<QString> id = brightness ? reader.string("id") : std::nullopt;
    const std::optional<QString> name = id ? reader.string("name") : std::nullopt;
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    if (!brightness) {
        return failure(LightValuesError::MissingSceneBrightness);
    }
    // The record's maximum is still 100 at this point, so a reported 120 is stored as 100.
    values.setBrightness(*brightness);
    if (!id) {
        return failure(LightValuesError::MissingSceneIdentifier);
    }
    if (!name) {
        return failure(LightValuesError::MissingSceneName);
    }

    // A script scene needs no step list: its whole metadata object is copied key by key into the
    // parameters, and it is refused before a scene is built if they don't name the script.
    if (metaData != nullptr) {
        SceneParameters parameters;
        for (auto it = metaData->begin(); it != metaData->end(); ++it) {
            parameters.emplace(JsonCoding::toQString(it.key()), SceneValue(it.value()));
        }
        if (!sceneID(parameters)) {
            return failure(LightValuesError::MissingSceneInMetadata);
        }
        values.setScene(std::make_unique<LightScene>(*id, *name, parameters));
        return std::nullopt;
    }

    const Json* steps = reader.array("scene");
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // A missing list is reported like one of the wrong length.
    if (steps == nullptr) {
        return failure(LightValuesError::IncorrectNumberOfScenes);
    }
    QString error;
    std::optional<SceneElement::List> elements = SceneElement::listFromJson(*steps, &error);
    if (!elements) {
        return DecodeError{error};
    }
    // elementCount holds a value here: readLight() calls this function only with a count or with
    // metadata, and the metadata case has already returned. A count of 3 with two steps listed is
    // refused.
    if (static_cast<qint64>(elements->size()) != *elementCount) {
        return failure(LightValuesError::IncorrectNumberOfScenes);
    }
    values.setScene(std::make_unique<LightScene>(*id, *name, std::move(*elements)));
    return std::nullopt;
}

// Decides which kind of light is reported and hands the same reader on, so that its error state
// carries through.
std::optional<DecodeError> readLight(const Json& light, const DecodingOptions& options, LightValues& values)
{
    StrictMemberReader reader(light, StrictMemberReader::Wording::Keyed);
    const std::optional<qint64> elementCount = reader.integer("numberOfSceneElements");
    // With both, the step count wins and the metadata is not looked at.
    const Json* metaData = elementCount ? nullptr : reader.object("metaData");
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // The presence of the count decides, not its value: a reported count of 0 still makes this a
    // scene light.
    if (elementCount || metaData != nullptr) {
        return readSceneLight(reader, elementCount, metaData, values);
    }
    return readPlainLight(light, reader, options, values);
}

} // namespace

// The minimum is only stored. Brightness starts at 0 even with a minimum of 10, and is lifted when
// the light is switched on through setLightIsOn().
LightValues::LightValues(bool temperatureBased, double minimumBrightness, QObject* parent)
    : QObject(parent), m_minimumBrightness(minimumBrightness), m_temperatureBased(temperatureBased)
{
}

LightValues::LightValues(std::unique_ptr<LightScene> scene, double minimumBrightness, QObject* parent)
    : LightValues(false, minimumBrightness, parent)
{
    // Through the setter, so that the scene's id and name changes are forwarded from the start. A
    // null scene leaves plain colour values.
    setScene(std::move(scene));
}

std::unique_ptr<LightValues> LightValues::fromColor(const QColor& colour, double minimumBrightness, QObject* parent)
{
    const std::optional<LightColour> units = LightColour::fromColour(colour);
    if (!units) {
        return nullptr;
    }
    // The fields are written directly, past the maximum and without signals, which nobody could be
    // connected to yet. The record stays off, because a colour says nothing about the switch.
    auto values = std::make_unique<LightValues>(false, minimumBrightness, parent);
    values->m_hue = units->hue;
    values->m_saturation = units->saturation;
    values->m_brightness = units->brightness;
    return values;
}

LightValues::~LightValues() = default;

// The number in the text is the enumerator's position, so IncorrectNumberOfScenes reads as "error
// 1". Reordering the enumeration changes these messages.
QString LightValues::errorDescription(LightValuesError error)
{
    return QStringLiteral("The operation couldn't be completed. (LightValuesError error %1.)")
        .arg(static_cast<int>(error));
}

Decoded<LightValues> LightValues::decode(const QByteArray& bytes, const DecodingOptions& options)
{
    return RecordHelpers::decodeBytes<LightValues>(bytes, options);
}

Decoded<LightValues> LightValues::fromJson(const Json& json, const DecodingOptions& options)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Keyed);
    const Json* lights = reader.requiredArray("lights");
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // A missing or unreadable count is taken as 1, so the list itself must then hold exactly one
    // entry. Two lights are refused even when the count says 2, and so is an empty list.
    const qint64 numberOfLights = JsonCoding::integer(json, "numberOfLights").value_or(1);
    if (numberOfLights != 1 || static_cast<qint64>(lights->size()) != numberOfLights) {
        return failure(LightValuesError::IncorrectNumberOfLights);
    }

    // The readers rely on these starting values: white for a light that reports no colour, and a
    // maximum of 100 for capping the brightness.
    auto values = std::unique_ptr<LightValues>(new LightValues(true, 0.0, nullptr));
    for (const Json& light : *lights) {
        // An entry that is not an object is no error. The record keeps its starting values: off,
        // white, brightness 0.
        if (!light.is_object()) {
            continue;
        }
        if (std::optional<DecodeError> error = readLight(light, options, *values)) {
            return std::move(*error);
        }
    }
    // Assigned directly, after the light was read. A reported 95 under a device maximum of 80
    // stays 95 here, and is cut to 80 only when a brightness is next set.
    values->m_minimumBrightness = options.deviceMinimumBrightness;
    values->m_maximumBrightness = options.deviceMaximumBrightness;
    return values;
}

std::optional<Json> LightValues::toJson(QString* error) const
{
    Json light;
    // A scene without steps is not written as a scene: its id and name are left out, and the light
    // goes out with its white or colour fields instead.
    if (m_scene != nullptr && !m_scene->isEmpty()) {
        light = Json{{"on", m_on},
                     {"brightness", m_brightness},
                     {"id", JsonCoding::toStdString(m_scene->id())},
                     {"name", JsonCoding::toStdString(m_scene->name())},
                     {"numberOfSceneElements", m_scene->count()},
                     {"scene", m_scene->elementsToJson()}};
    } else if (m_temperatureBased) {
        light = Json{{"on", m_on}, {"temperature", m_temperature}, {"brightness", m_brightness}};
    } else {
        light = Json{{"on", m_on}, {"hue", m_hue}, {"saturation", m_saturation}, {"brightness", m_brightness}};
    }
    // Checked before the light is moved into the body below, because the result points into it.
    if (const Json* unwritable = firstUnwritableValue(light)) {
        if (error != nullptr) {
            *error = unwritableValueError(*unwritable, QString());
        }
        return std::nullopt;
    }
    return Json{{"numberOfLights", 1}, {"lights", Json::array({std::move(light)})}};
}

std::optional<QByteArray> LightValues::encodeRequest() const
{
    QString error;
    const std::optional<Json> json = toJson(&error);
    if (!json) {
        LD_LOG(Error, General, error);
        return std::nullopt;
    }
    return JsonCoding::dump(*json);
}

std::unique_ptr<LightValues> LightValues::copy() const
{
    // Fields are taken as they are, not through the setters: a brightness a light reported above its maximum must
    // survive the copy, or the working copy would differ from the confirmed one and be uploaded.
    auto values = std::unique_ptr<LightValues>(new LightValues(m_temperatureBased, m_minimumBrightness, nullptr));
    // The maximum has to be carried over by hand, as the constructor takes only the minimum. A
    // field added to the class needs a line here as well, or copies silently fall back to its
    // default.
    values->m_maximumBrightness = m_maximumBrightness;
    values->m_on = m_on;
    values->m_temperature = m_temperature;
    values->m_hue = m_hue;
    values->m_saturation = m_saturation;
    values->m_brightness = m_brightness;
    if (m_scene != nullptr) {
        // The scene is copied too, so editing one record's scene leaves the other's alone. The
        // setter connects the new scene to the new record.
        values->setScene(m_scene->copy());
    }
    return values;
}

// Compares the kind of light first, then switch and brightness, and last only the fields that
// matter for that kind. Numbers must match exactly.
bool LightValues::isEqual(const LightValues& other, bool ignoringOn, bool ignoringBrightness,
                          bool ignoringSceneName) const
{
    if (m_temperatureBased != other.m_temperatureBased || (m_scene == nullptr) != (other.m_scene == nullptr)) {
        return false;
    }
    // The raw switch values are compared: 0 and 2 both count as off, yet make the records differ.
    if ((!ignoringOn && m_on != other.m_on) || (!ignoringBrightness && m_brightness != other.m_brightness)) {
        return false;
    }
    // The other record has a scene as well, since a difference in presence was ruled out above.
    if (m_scene != nullptr) {
        return m_scene->isEqual(*other.m_scene, ignoringSceneName);
    }
    // Hue and saturation left over from an earlier colour don't count for white light.
    if (m_temperatureBased) {
        return m_temperature == other.m_temperature;
    }
    return m_hue == other.m_hue && m_saturation == other.m_saturation;
}

std::optional<QColor> LightValues::hueSaturationBasedColor(bool useBrightness) const
{
    if (m_temperatureBased) {
        return std::nullopt;
    }
    return ColourHelpers::fromVelbrinHsb(m_hue, m_saturation, m_brightness, useBrightness);
}

// Leaves brightness, switch and the white-or-colour flag alone; readSceneLight() sets those
// itself.
void LightValues::resetColorForScene()
{
    setTemperature(sceneTemperature);
    setHue(0.0);
    setSaturation(0.0);
}

// Does not lift the stored brightness; that happens on the next setLightIsOn(true).
void LightValues::setMinimumBrightness(double minimumBrightness)
{
    assignAndNotify(this, m_minimumBrightness, minimumBrightness, &LightValues::minimumBrightnessChanged);
}

// Does not cut the stored brightness. After lowering the maximum from 100 to 60, a brightness of
// 90 stays until setBrightness() is next called.
void LightValues::setMaximumBrightness(double maximumBrightness)
{
    assignAndNotify(this, m_maximumBrightness, maximumBrightness, &LightValues::maximumBrightnessChanged);
}

void LightValues::setOn(qint64 on)
{
    // Taken before the assignment overwrites it. Going from 1 to 0 announces both properties,
    // while going from 0 to 2 announces only the raw value, because the light counts as off either
    // way.
    const bool wasOn = lightIsOn();
    if (assignAndNotify(this, m_on, on, &LightValues::onChanged) && wasOn != lightIsOn()) {
        emit lightIsOnChanged();
    }
}

void LightValues::setTemperatureBased(bool temperatureBased)
{
    assignAndNotify(this, m_temperatureBased, temperatureBased, &LightValues::temperatureBasedChanged);
}

void LightValues::setTemperature(qint64 temperature)
{
    assignAndNotify(this, m_temperature, temperature, &LightValues::temperatureChanged);
}

void LightValues::setHue(double hue)
{
    assignAndNotify(this, m_hue, hue, &LightValues::hueChanged);
}

void LightValues::setSaturation(double saturation)
{
    assignAndNotify(this, m_saturation, saturation, &LightValues::saturationChanged);
}

void LightValues::setBrightness(double brightness)
{
    // Only the upper end is limited: with a maximum of 80, 95 becomes 80, while a negative number
    // is stored as given.
    assignAndNotify(this, m_brightness, std::min(brightness, m_maximumBrightness), &LightValues::brightnessChanged);
}

void LightValues::setScene(std::unique_ptr<LightScene> scene)
{
    // Id and name are copied out before the exchange, to be compared with the new scene's
    // afterwards.
    const std::optional<QString> oldIdentifier = sceneIdentifier();
    const std::optional<QString> oldName = sceneName();
    // The old scene is destroyed on leaving, which also ends its connections to this object.
    const std::unique_ptr<LightScene> old = std::exchange(m_scene, std::move(scene));
    if (m_scene != nullptr) {
        // A scene renamed in place thereby shows up as a change of this record's own properties,
        // without a new scene being set.
        connect(m_scene.get(), &LightScene::idChanged, this, &LightValues::sceneIdentifierChanged);
        connect(m_scene.get(), &LightScene::nameChanged, this, &LightValues::sceneNameChanged);
    }
    // Sent on every call, even when null replaces null. The new scene is already in place, and the
    // old one lives until the function returns, so a receiver still holding its pointer can let go
    // of it here.
    emit sceneChanged();
    if (sceneIdentifier() != oldIdentifier) {
        emit sceneIdentifierChanged();
    }
    if (sceneName() != oldName) {
        emit sceneNameChanged();
    }
}

void LightValues::setLightIsOn(bool lightIsOn)
{
    // Switching off keeps the brightness for the next time. Switching on with brightness 0 and a
    // minimum of 10 gives 10, or 5 if the maximum is 5. Calling setOn(1) directly skips this lift.
    setOn(lightIsOn ? 1 : 0);
    // A light switched on below its minimum would look off. Through the setter, so that a maximum below the minimum
    // still has the last word.
    if (lightIsOn && m_brightness < m_minimumBrightness) {
        setBrightness(m_minimumBrightness);
    }
}

// An absent value means no scene, which keeps it distinct from a scene whose id is empty.
std::optional<QString> LightValues::sceneIdentifier() const
{
    return m_scene != nullptr ? std::optional<QString>(m_scene->id()) : std::nullopt;
}

std::optional<QString> LightValues::sceneName() const
{
    return m_scene != nullptr ? std::optional<QString>(m_scene->name()) : std::nullopt;
}
