/*
 * Converts between QVariant trees and the JSON a box holds. On the way in, jsonFromVariant
 * recurses through lists, maps and nested boxes; on the way out, variantFromJson rebuilds plain Qt
 * containers. The kind of a box decides which payload counts: m_json for Json, m_unencodable for
 * Unencodable, neither for Empty. The constructors accept JSON without the write check, which runs
 * in fromJson and toJson; copying and comparing build on toJson and so inherit it.
 */
#include "foundation/lightvalues/SceneValue.h"

#include "foundation/lightvalues/JsonWriteCheck.h"

#include <QDateTime>
#include <QUrl>

#include <limits>
#include <utility>

namespace {

// Dates are written as seconds since 1 January 2001 UTC, the reference date of the stored scene format.
constexpr double referenceDateOffsetSeconds = 978307200.0;

QString cannotEncode()
{
    return QStringLiteral("Cannot encode SceneValue");
}

QString cannotDecode()
{
    return QStringLiteral("Cannot decode SceneValue");
}

// Declared ahead because the container templates below and this function call each other.
std::optional<Json> jsonFromVariant(const QVariant& value);

// One element without a JSON form voids the whole array; leaving it out instead would shift the
// positions of those after it.
template <typename Container> std::optional<Json> jsonArrayFromVariants(const Container& values)
{
    Json array = Json::array();
    for (const auto& element : values) {
        // The wrapping lets one template serve both list kinds: a QString is boxed, while an
        // element that is already a QVariant is simply copied.
        std::optional<Json> json = jsonFromVariant(QVariant(element));
        if (!json) {
            return std::nullopt;
        }
        array.push_back(std::move(*json));
    }
    return array;
}

template <typename Map> std::optional<Json> jsonObjectFromVariants(const Map& values)
{
    Json object = Json::object();
    // An explicit iterator is needed for the key: a range-based for over a Qt map or hash yields
    // the values alone.
    for (auto it = values.begin(); it != values.end(); ++it) {
        std::optional<Json> json = jsonFromVariant(it.value());
        if (!json) {
            return std::nullopt;
        }
        object[JsonCoding::toStdString(it.key())] = std::move(*json);
    }
    return object;
}

// The JSON value of a QVariant; an absent one (invalid) is null here, as an absent element of a list is written.
std::optional<Json> jsonFromVariant(const QVariant& value)
{
    // The type id of SceneValue is assigned at run time, so it cannot be a case label in the
    // switch below. A nested box that cannot be written makes the enclosing container fail as
    // well.
    if (value.metaType() == QMetaType::fromType<SceneValue>()) {
        return static_cast<const SceneValue*>(value.constData())->toJson();
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return Json(nullptr);
    case QMetaType::Bool:
        return Json(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Json(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Json(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return Json(value.toDouble());
    case QMetaType::QString:
        return Json(JsonCoding::toStdString(value.toString()));
    case QMetaType::QUrl:
        return Json(JsonCoding::toStdString(value.toUrl().toString(QUrl::FullyEncoded)));
    case QMetaType::QDateTime:
        // Milliseconds are divided as a double to keep the fraction: 978307201500 ms becomes
        // 978307201.5 s, and less the offset 1.5. Dates before the reference date come out
        // negative.
        return Json(static_cast<double>(value.toDateTime().toMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds);
    case QMetaType::QStringList:
        return jsonArrayFromVariants(value.toStringList());
    case QMetaType::QVariantList:
        return jsonArrayFromVariants(value.toList());
    case QMetaType::QVariantMap:
        return jsonObjectFromVariants(value.toMap());
    case QMetaType::QVariantHash:
        return jsonObjectFromVariants(value.toHash());
    default:
        return std::nullopt;
    }
}

QVariant variantFromJson(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
        // This QVariant is valid and holds a null pointer, so boxing it again gives a JSON null; a
        // default QVariant would be taken as absent and give an empty box.
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return QVariant(json.get<bool>());
    case Json::value_t::number_integer:
        return QVariant(json.get<qint64>());
    case Json::value_t::number_unsigned: {
        const auto value = json.get<quint64>();
        // The JSON parser stores non-negative integers as unsigned, so an ordinary 5 arrives here.
        // It is handed on as qint64 like a signed number, and only values above
        // 9223372036854775807 stay quint64.
        if (value <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return QVariant(static_cast<qint64>(value));
        }
        return QVariant(value);
    }
    case Json::value_t::number_float:
        return QVariant(json.get<double>());
    case Json::value_t::string:
        return QVariant(JsonCoding::toQString(json.get_ref<const std::string&>()));
    case Json::value_t::array: {
        QVariantList list;
        for (const Json& element : json) {
            list.append(variantFromJson(element));
        }
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            map.insert(JsonCoding::toQString(it.key()), variantFromJson(it.value()));
        }
        return map;
    }
    default:
        return QVariant();
    }
}

} // namespace

SceneValue::SceneValue(Kind kind, Json json, QVariant unencodable)
    : m_kind(kind), m_json(std::move(json)), m_unencodable(std::move(unencodable))
{
}

SceneValue SceneValue::empty()
{
    return SceneValue(Kind::Empty, Json(nullptr), QVariant());
}

SceneValue::SceneValue(Json value) : SceneValue(Kind::Json, std::move(value), QVariant()) {}

SceneValue::SceneValue(const QVariant& value) : SceneValue(empty())
{
    if (!value.isValid()) {
        return;
    }
    // On failure m_json keeps the null set by empty(), which is what value() then answers for an
    // unencodable box.
    if (std::optional<Json> json = jsonFromVariant(value)) {
        m_kind = Kind::Json;
        m_json = std::move(*json);
    } else {
        m_kind = Kind::Unencodable;
        m_unencodable = value;
    }
}

std::optional<SceneValue> SceneValue::fromJson(const Json& json, QString* error)
{
    // Checked before boxing, since the constructor used below would take the value unchecked.
    if (firstUnwritableValue(json) != nullptr) {
        if (error != nullptr) {
            *error = cannotDecode();
        }
        return std::nullopt;
    }
    return SceneValue(json);
}

std::optional<Json> SceneValue::toJson(QString* error) const
{
    // Points into m_json and is used only within this call. An empty box skips the check and
    // returns its stored null.
    const Json* unwritable = m_kind == Kind::Json ? firstUnwritableValue(m_json) : nullptr;
    if (m_kind == Kind::Unencodable || unwritable != nullptr) {
        // An unwritable value found inside the JSON gets the more precise text; an unencodable
        // kind has no such value to describe and gets the general one.
        if (error != nullptr) {
            *error = unwritable != nullptr ? unwritableValueError(*unwritable, cannotEncode()) : cannotEncode();
        }
        return std::nullopt;
    }
    return m_json;
}

QVariant SceneValue::unwrappedValue() const
{
    switch (m_kind) {
    case Kind::Empty:
        return QVariant();
    case Kind::Unencodable:
        return m_unencodable;
    case Kind::Json:
        break;
    }
    return variantFromJson(m_json);
}

SceneValue SceneValue::copy() const
{
    // An empty box writes null and is read back as a JSON null, so isEmpty() is false for its
    // copy.
    const std::optional<Json> json = toJson();
    const std::optional<SceneValue> decoded = json ? fromJson(*json) : std::nullopt;
    return decoded ? *decoded : SceneValue(Json(nullptr));
}

bool SceneValue::isEqual(const SceneValue& other) const
{
    const std::optional<Json> json = toJson();
    const std::optional<Json> otherJson = other.toJson();
    // A box that cannot be written is unequal even to itself, while an empty box equals one
    // holding null because both write null.
    return json && otherJson && *json == *otherJson;
}
