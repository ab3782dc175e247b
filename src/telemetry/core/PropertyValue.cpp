#include "telemetry/core/PropertyValue.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The tags of the coded form, one per kind, in the order of PropertyValue::Kind.
constexpr std::array<const char*, 7> valueTypes{"string", "int", "double", "bool", "date", "array", "dictionary"};

// The coded form counts dates from the reference date of the stores' coder, 2001-01-01T00:00:00Z.
constexpr double referenceDateOffset = 978307200.0;

// ISO 8601 text stops at year 9999; later (and pre-Christian) dates have no text form.
constexpr double earliestIsoSeconds = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double latestIsoSeconds = 253402300799.0;   // 9999-12-31T23:59:59Z

// Every double of smaller magnitude converts to qint64 without overflow.
constexpr double integralLimit = 9.2e18;

std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Spreads the bits of one entry's hash before the entries of a map are combined by exclusive-or, so that two
// entries with similar hashes do not cancel each other out.
std::size_t finalise(std::size_t value)
{
    std::uint64_t x = value;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(x ^ (x >> 31));
}

std::size_t hashDouble(double value)
{
    // Negative zero equals zero, so it must hash alike.
    return std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value));
}

bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

double secondsSince1970(PropertyValue::Date date)
{
    return date.time_since_epoch().count();
}

// The value printed as "%.2f" would print it and read back, so the JSON writer writes at most two fractional digits.
Json twoDigitDecimal(double value)
{
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // 309 integral digits, a sign, a point and two digits fit.
    std::array<char, 320> buffer{};
    const auto printed =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    double decimal = 0.0;
    std::from_chars(buffer.data(), printed.ptr, decimal);
    return decimal;
}

Json isoText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < earliestIsoSeconds || seconds >= latestIsoSeconds + 1.0) {
        return nullptr;
    }
    const auto whole = static_cast<qint64>(std::floor(seconds));
    return JsonCoding::toStdString(QDateTime::fromSecsSinceEpoch(whole, Qt::UTC).toString(Qt::ISODate));
}

Json wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) >= integralLimit) {
        return nullptr;
    }
    return static_cast<qint64>(std::trunc(seconds));
}

// A number of the coded form; what JSON cannot carry goes as the text the stores' coder would use for it.
Json codedNumber(double value)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return value;
}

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

std::optional<PropertyValue> decodeAt(const Json& json, int depth, QString& error);

template <typename Container, typename Add>
std::optional<PropertyValue> decodeContainer(const Json& elements, int depth, QString& error, Add add)
{
    if (depth >= JsonCoding::maximumNestingDepth) {
        error = QStringLiteral("Coded value nested too deeply");
        return std::nullopt;
    }
    Container container;
    for (const auto& [key, element] : elements.items()) {
        std::optional<PropertyValue> value = decodeAt(element, depth + 1, error);
        if (!value) {
            return std::nullopt;
        }
        add(container, key, std::move(*value));
    }
    return PropertyValue(std::move(container));
}

std::optional<PropertyValue> decodeAt(const Json& json, int depth, QString& error)
{
    const Json* type = json.is_object() ? JsonCoding::member(json, "type") : nullptr;
    const Json* value = json.is_object() ? JsonCoding::member(json, "value") : nullptr;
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
                map.insert_or_assign(JsonCoding::toQString(key), std::move(member));
            });
    }
    if (std::find(valueTypes.begin(), valueTypes.end(), tag) == valueTypes.end()) {
        error =
            QStringLiteral("Cannot initialize ValueType from invalid String value %1").arg(JsonCoding::toQString(tag));
    } else {
        error = typeMismatch(tag.c_str());
    }
    return std::nullopt;
}

} // namespace

PropertyValue::PropertyValue(const char* text) : m_payload(QString::fromUtf8(text)) {}

PropertyValue::PropertyValue(QString text) : m_payload(std::move(text)) {}

PropertyValue::PropertyValue(QChar character) : m_payload(QString(character)) {}

PropertyValue::PropertyValue(char character) : m_payload(QString(QLatin1Char(character))) {}

PropertyValue::PropertyValue(double number) : m_payload(number) {}

PropertyValue::PropertyValue(bool flag) : m_payload(flag) {}

PropertyValue::PropertyValue(Date date)
    : m_payload(SecondsSinceReferenceDate{date.time_since_epoch().count() - referenceDateOffset})
{
}

PropertyValue::PropertyValue(SecondsSinceReferenceDate date) : m_payload(date) {}

PropertyValue::PropertyValue(Array elements) : m_payload(std::make_shared<const Array>(std::move(elements))) {}

PropertyValue::PropertyValue(Dictionary members) : m_payload(std::make_shared<const Dictionary>(std::move(members))) {}

PropertyValue PropertyValue::dateSinceReferenceDate(double seconds)
{
    return PropertyValue(SecondsSinceReferenceDate{seconds});
}

PropertyValue PropertyValue::array(std::initializer_list<PropertyValue> elements)
{
    return PropertyValue(Array(elements));
}

PropertyValue PropertyValue::dictionary(std::initializer_list<std::pair<QString, PropertyValue>> members)
{
    Dictionary map;
    for (const auto& [key, value] : members) {
        if (!map.emplace(key, value).second) {
            qFatal("PropertyValue::dictionary: the key \"%s\" is given twice", qPrintable(key));
        }
    }
    return PropertyValue(std::move(map));
}

const QString* PropertyValue::asString() const
{
    return std::get_if<QString>(&m_payload);
}

std::optional<qint64> PropertyValue::asInt() const
{
    const auto* value = std::get_if<qint64>(&m_payload);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<double> PropertyValue::asDouble() const
{
    const auto* value = std::get_if<double>(&m_payload);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<bool> PropertyValue::asBool() const
{
    const auto* value = std::get_if<bool>(&m_payload);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<double> PropertyValue::referenceDateSeconds() const
{
    const auto* value = std::get_if<SecondsSinceReferenceDate>(&m_payload);
    return value != nullptr ? std::optional(value->seconds) : std::nullopt;
}

std::optional<PropertyValue::Date> PropertyValue::asDate() const
{
    const std::optional<double> seconds = referenceDateSeconds();
    return seconds ? std::optional(Date(std::chrono::duration<double>(*seconds + referenceDateOffset))) : std::nullopt;
}

const PropertyValue::Array* PropertyValue::asArray() const
{
    const auto* value = std::get_if<std::shared_ptr<const Array>>(&m_payload);
    return value != nullptr ? value->get() : nullptr;
}

const PropertyValue::Dictionary* PropertyValue::asDictionary() const
{
    const auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&m_payload);
    return value != nullptr ? value->get() : nullptr;
}

QVariant PropertyValue::anyValue() const
{
    switch (kind()) {
    case Kind::String:
        return *asString();
    case Kind::Int:
        return *asInt();
    case Kind::Double:
        return *asDouble();
    case Kind::Bool:
        return *asBool();
    case Kind::Date: {
        const double milliseconds = secondsSince1970(*asDate()) * 1000.0;
        return std::isfinite(milliseconds) && std::fabs(milliseconds) < integralLimit
                   ? QDateTime::fromMSecsSinceEpoch(std::llround(milliseconds), Qt::UTC)
                   : QDateTime();
    }
    case Kind::Array: {
        QVariantList list;
        for (const PropertyValue& element : *asArray()) {
            list.append(element.anyValue());
        }
        return list;
    }
    case Kind::Dictionary: {
        QVariantMap map;
        for (const auto& [key, member] : *asDictionary()) {
            map.insert(key, member.anyValue());
        }
        return map;
    }
    }
    return {};
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
    if (kind() != other.kind()) {
        return false;
    }
    switch (kind()) {
    case Kind::String:
        return sameText(*asString(), *other.asString());
    case Kind::Int:
    case Kind::Bool:
    case Kind::Double:
    case Kind::Date:
        return m_payload == other.m_payload;
    case Kind::Array:
        return *asArray() == *other.asArray();
    case Kind::Dictionary:
        return *asDictionary() == *other.asDictionary();
    }
    return false;
}

std::size_t PropertyValue::hash(std::size_t seed) const
{
    std::size_t state = mix(seed, static_cast<std::size_t>(kind()));
    switch (kind()) {
    case Kind::String:
        // Canonically equivalent texts are equal, so they hash in one normal form.
        return mix(state, qHash(asString()->normalized(QString::NormalizationForm_C)));
    case Kind::Int:
        return mix(state, std::hash<qint64>{}(*asInt()));
    case Kind::Double:
        return mix(state, hashDouble(*asDouble()));
    case Kind::Bool:
        return mix(state, std::hash<bool>{}(*asBool()));
    case Kind::Date:
        return mix(state, hashDouble(*referenceDateSeconds()));
    case Kind::Array:
        state = mix(state, asArray()->size());
        for (const PropertyValue& element : *asArray()) {
            state = element.hash(state);
        }
        return state;
    case Kind::Dictionary: {
        std::size_t entries = 0;
        for (const auto& [key, member] : *asDictionary()) {
            entries ^= finalise(member.hash(mix(seed, qHash(key))));
        }
        return mix(state, entries);
    }
    }
    return state;
}

Json PropertyValue::toJSON() const
{
    switch (kind()) {
    case Kind::String:
        return JsonCoding::toStdString(*asString());
    case Kind::Int:
        return *asInt();
    case Kind::Double:
        return twoDigitDecimal(*asDouble());
    case Kind::Bool:
        return *asBool();
    case Kind::Date:
        return isoText(secondsSince1970(*asDate()));
    case Kind::Array:
    case Kind::Dictionary:
        return convertedContents(&PropertyValue::toJSON);
    }
    return nullptr;
}

Json PropertyValue::toMixpanelJSON() const
{
    switch (kind()) {
    case Kind::Date:
        return wholeSeconds(secondsSince1970(*asDate()));
    case Kind::Array:
    case Kind::Dictionary:
        return convertedContents(&PropertyValue::toMixpanelJSON);
    default:
        return toJSON();
    }
}

Json PropertyValue::convertedContents(Json (PropertyValue::*convert)() const) const
{
    if (const Array* elements = asArray()) {
        Json list = Json::array();
        for (const PropertyValue& element : *elements) {
            list.push_back((element.*convert)());
        }
        return list;
    }
    Json object = Json::object();
    for (const auto& [key, member] : *asDictionary()) {
        object[JsonCoding::toStdString(key)] = (member.*convert)();
    }
    return object;
}

Json PropertyValue::encoded() const
{
    Json value;
    switch (kind()) {
    case Kind::String:
        value = JsonCoding::toStdString(*asString());
        break;
    case Kind::Int:
        value = *asInt();
        break;
    case Kind::Double:
        value = codedNumber(*asDouble());
        break;
    case Kind::Bool:
        value = *asBool();
        break;
    case Kind::Date:
        value = codedNumber(*referenceDateSeconds());
        break;
    case Kind::Array:
        value = Json::array();
        for (const PropertyValue& element : *asArray()) {
            value.push_back(element.encoded());
        }
        break;
    case Kind::Dictionary:
        value = Json::object();
        for (const auto& [key, member] : *asDictionary()) {
            value[JsonCoding::toStdString(key)] = member.encoded();
        }
        break;
    }
    return Json{{"type", valueTypes.at(static_cast<std::size_t>(kind()))}, {"value", std::move(value)}};
}

std::optional<PropertyValue> PropertyValue::decoded(const Json& json, QString* error)
{
    QString reason;
    std::optional<PropertyValue> value = decodeAt(json, 0, reason);
    if (!value && error != nullptr) {
        *error = reason;
    }
    return value;
}
