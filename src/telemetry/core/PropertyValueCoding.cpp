/*
 * Translates property values to tagged JSON and back. Encoding walks the value and wraps each
 * payload, at each level, in an object with its tag. Decoding goes the other way through
 * decodeAt() and decodeContainer(), which call each other, pass the depth down and stop at the
 * first failure, whose reason travels up unchanged. The public methods start that walk at depth 0
 * and hand the reason to the caller only when something failed. Both directions share the tag
 * table, so its order has to follow PropertyValue::Kind.
 */
#include "telemetry/core/PropertyValueCoding.h"

#include "telemetry/core/PropertyValue.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The tags of the coded form, one per kind, in the order of PropertyValue::Kind.
constexpr std::array<const char*, 7> valueTypes{"string", "int", "double", "bool", "date", "array", "dictionary"};

// A number of the coded form; what JSON cannot carry goes as the text the stores' coder would use for it.
Json codedNumber(double value)
{
    // NaN and the infinities are caught before the plain return because the JSON library would
    // write them as null, which the decoder does not accept as a number.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return value;
}

// The inverse of codedNumber(). Any JSON number will do, so a double that was written as 5 reads
// back as 5.0. Of the texts only the three exact spellings count; "nan" or "5" gives nothing.
std::optional<double> decodedNumber(const Json& json)
{
    if (json.is_number()) {
        return json.get<double>();
    }
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        if (text == "NaN") {
            return std::nan("");
        }
        if (text == "Infinity" || text == "-Infinity") {
            return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        }
    }
    return std::nullopt;
}

QString typeMismatch(const char* expected)
{
    return QStringLiteral("Expected to decode %1 but found another kind of value").arg(QLatin1String(expected));
}

// Declared ahead because decodeContainer() and decodeAt() call each other.
std::optional<PropertyValue> decodeAt(const Json& json, int depth, QString& error);

// Shared by lists and maps; the add callback alone knows how an element enters the container. One
// element that fails discards the whole container, so no partial value gets out.
template <typename Container, typename Add>
std::optional<PropertyValue> decodeContainer(const Json& elements, int depth, QString& error, Add add)
{
    // The outermost container is at depth 0, so exactly maximumNestingDepth containers may lie
    // inside one another. Only containers are checked: plain values inside the deepest permitted
    // one still decode. The limit also bounds the recursion on the stack.
    if (depth >= JsonCoding::maximumNestingDepth) {
        error = QStringLiteral("Coded value nested too deeply");
        return std::nullopt;
    }
    Container container;
    // For an array, items() gives the index as the key, which the list's callback ignores.
    for (const auto& [key, element] : elements.items()) {
        std::optional<PropertyValue> value = decodeAt(element, depth + 1, error);
        if (!value) {
            return std::nullopt;
        }
        add(container, key, std::move(*value));
    }
    return PropertyValue(std::move(container));
}

// Each branch below needs both the tag and a payload that fits it. When the payload does not fit,
// no branch is taken and control falls to the end, where the reason is chosen. Members other than
// "type" and "value" are ignored.
std::optional<PropertyValue> decodeAt(const Json& json, int depth, QString& error)
{
    const Json* type = json.is_object() ? JsonCoding::member(json, "type") : nullptr;
    const Json* value = json.is_object() ? JsonCoding::member(json, "value") : nullptr;
    // When both members are missing, the reason names "type".
    if (type == nullptr || value == nullptr) {
        error = QStringLiteral("No value associated with key \"%1\"")
                    .arg(type == nullptr ? QStringLiteral("type") : QStringLiteral("value"));
        return std::nullopt;
    }
    if (!type->is_string()) {
        error = typeMismatch("String");
        return std::nullopt;
    }
    const std::string& tag = type->get_ref<const std::string&>();
    if (tag == "string" && value->is_string()) {
        return PropertyValue(JsonCoding::toQString(value->get_ref<const std::string&>()));
    }
    // JsonCoding::integralValue() decides which numbers count as integers; a payload it rejects
    // ends as a type mismatch and is not turned into a double.
    if (tag == "int" && JsonCoding::integralValue(*value)) {
        return PropertyValue(*JsonCoding::integralValue(*value));
    }
    if (tag == "double" && decodedNumber(*value)) {
        return PropertyValue(*decodedNumber(*value));
    }
    if (tag == "bool" && value->is_boolean()) {
        return PropertyValue(value->get<bool>());
    }
    if (tag == "date" && decodedNumber(*value)) {
        // Goes around the Date type, so no offset is added and subtracted and the stored count
        // survives exactly.
        return PropertyValue::dateSinceReferenceDate(*decodedNumber(*value));
    }
    if (tag == "array" && value->is_array()) {
        return decodeContainer<PropertyValue::Array>(
            *value, depth, error, [](PropertyValue::Array& array, const std::string&, PropertyValue element) {
                array.push_back(std::move(element));
            });
    }
    if (tag == "dictionary" && value->is_object()) {
        return decodeContainer<PropertyValue::Dictionary>(
            *value, depth, error, [](PropertyValue::Dictionary& map, const std::string& key, PropertyValue member) {
                // Should two JSON keys convert to the same QString, the later one replaces the
                // earlier.
                map.insert_or_assign(JsonCoding::toQString(key), std::move(member));
            });
    }
    // Separates the two ways to get here: {"type":"float","value":1} has an unknown tag, whereas
    // {"type":"bool","value":1} has a known tag with the wrong payload and is reported as a
    // mismatch for "bool".
    if (std::find(valueTypes.begin(), valueTypes.end(), tag) == valueTypes.end()) {
        error =
            QStringLiteral("Cannot initialize ValueType from invalid String value %1").arg(JsonCoding::toQString(tag));
    } else {
        error = typeMismatch(tag.c_str());
    }
    return std::nullopt;
}

} // namespace

// Builds the payload first and adds the tag at the end, calling itself for nested values. The int
// 5 in a list therefore carries its own tag: {"type":"array","value":[{"type":"int","value":5}]}.
Json PropertyValueCoding::encode(const PropertyValue& value)
{
    using Kind = PropertyValue::Kind;
    Json coded;
    switch (value.kind()) {
    case Kind::String:
        coded = JsonCoding::toStdString(*value.asString());
        break;
    case Kind::Int:
        coded = *value.asInt();
        break;
    case Kind::Double:
        coded = codedNumber(*value.asDouble());
        break;
    case Kind::Bool:
        coded = *value.asBool();
        break;
    case Kind::Date:
        coded = codedNumber(*value.referenceDateSeconds());
        break;
    case Kind::Array:
        // Set before the loop so that an empty list is written as []; a default Json is null,
        // which decodeAt() would refuse. The map case starts from an object for the same reason.
        coded = Json::array();
        for (const PropertyValue& element : *value.asArray()) {
            coded.push_back(encode(element));
        }
        break;
    case Kind::Dictionary:
        coded = Json::object();
        for (const auto& [key, member] : *value.asDictionary()) {
            coded[JsonCoding::toStdString(key)] = encode(member);
        }
        break;
    }
    // The kind serves as index into the tag table, so a new kind needs its tag at the same
    // position.
    return Json{{"type", valueTypes.at(static_cast<std::size_t>(value.kind()))}, {"value", std::move(coded)}};
}

// The reason is collected locally, so the caller's text is left alone on success and may be null.
std::optional<PropertyValue> PropertyValueCoding::decode(const Json& json, QString* error)
{
    QString reason;
    std::optional<PropertyValue> value = decodeAt(json, 0, reason);
    if (!value && error != nullptr) {
        *error = reason;
    }
    return value;
}

// The outer object has no tag of its own, unlike a Dictionary value given to encode(), so the
// result must be read with decodeMap() and not decode().
Json PropertyValueCoding::encodeMap(const PropertyMap& properties)
{
    Json coded = Json::object();
    for (const auto& [key, value] : properties) {
        coded[JsonCoding::toStdString(key)] = encode(value);
    }
    return coded;
}

std::optional<PropertyMap> PropertyValueCoding::decodeMap(const Json& json, QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<PropertyMap> {
        if (error != nullptr) {
            *error = reason;
        }
        return std::nullopt;
    };
    if (!json.is_object()) {
        return fail(typeMismatch("Dictionary"));
    }
    PropertyMap properties;
    // Each member starts again at depth 0, so the map itself does not use up a nesting level. The
    // first bad member ends the work, and its key is put in front of the reason, as in "count:
    // Expected to decode int but found another kind of value".
    for (const auto& [key, coded] : json.items()) {
        QString reason;
        std::optional<PropertyValue> value = decodeAt(coded, 0, reason);
        if (!value) {
            return fail(QStringLiteral("%1: %2").arg(JsonCoding::toQString(key), reason));
        }
        properties.insert_or_assign(JsonCoding::toQString(key), std::move(*value));
    }
    return properties;
}

Json PropertyValueCoding::encodeDate(PropertyValue::Date date)
{
    // Passing through PropertyValue applies the shift to 2001 in one place only. The value was
    // just made from a date, so the fallback 0 is not reached.
    return codedNumber(PropertyValue(date).referenceDateSeconds().value_or(0));
}

std::optional<PropertyValue::Date> PropertyValueCoding::decodeDate(const Json& json)
{
    const std::optional<double> seconds = decodedNumber(json);
    return seconds ? PropertyValue::dateSinceReferenceDate(*seconds).asDate() : std::nullopt;
}
