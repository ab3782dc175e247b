/*
 * Parsing is left to JsonReader, and the rest gives tolerant access to the result and writes it
 * back as text. The typed readers number, integer, boolean and string all look their key up
 * through member(), so a missing key, a null and a value of the wrong type come back alike as
 * nothing. Whole numbers are treated the same however they were typed: integralValue() accepts
 * 20.0 as 20 on reading, and withIntegralNumbers() rewrites it as 20 before dumpString() writes
 * it.
 */
#include "foundation/json/JsonCoding.h"

#include "foundation/json/JsonReader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace JsonCoding {

namespace {

// Every double of smaller magnitude converts to qint64 without overflow.
constexpr double integralLimit = 9.2e18;

// Infinity equals its own truncation, so finiteness is tested apart; the limit keeps the later
// casts to a 64-bit integer defined.
bool isIntegralDouble(double d)
{
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < integralLimit;
}

} // namespace

std::optional<Json> parse(const QByteArray& bytes, QString* error)
{
    JsonReader reader;
    if (!reader.read(bytes, error)) {
        return std::nullopt;
    }
    return reader.takeDocument();
}

Json withIntegralNumbers(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // 3.0 becomes 3, while 2.5, a NaN or a whole number of 9.2e18 and beyond stays a float.
        return isIntegralDouble(d) ? Json(static_cast<std::int64_t>(d)) : value;
    }
    case Json::value_t::array: {
        Json out = Json::array();
        for (const auto& element : value) {
            out.push_back(withIntegralNumbers(element));
        }
        return out;
    }
    case Json::value_t::object: {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Builds a new tree level by level, so the caller's document is left as it was.
            out[it.key()] = withIntegralNumbers(it.value());
        }
        return out;
    }
    default:
        return value;
    }
}

std::string dumpString(const Json& value)
{
    // An indent of -1 writes everything on one line. With the replace handler, bytes that are not
    // valid UTF-8 come out as U+FFFD, where the default handler would throw.
    return withIntegralNumbers(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray dump(const Json& value)
{
    return QByteArray::fromStdString(dumpString(value));
}

// The pointer leads into the given object, so it holds only while that object lives and the member
// is not removed. Asking something that is not an object gives null, so a lookup needs no type
// check beforehand.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    // A string_view spares the map a strlen of the key at every comparison.
    const auto it = object.find(std::string_view(key));
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

std::optional<double> number(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    // Integers are accepted too and converted; beyond 2^53 the double may be rounded.
    return value->get<double>();
}

std::optional<qint64> integralValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_unsigned: {
        // A value beyond the signed range would wrap to a negative number.
        const Json::number_unsigned_t unsignedValue = *value.get_ptr<const Json::number_unsigned_t*>();
        // The largest value let through is 9223372036854775807; one more gives nothing.
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsignedValue);
    }
    case Json::value_t::number_integer:
        return *value.get_ptr<const Json::number_integer_t*>();
    case Json::value_t::number_float: {
        const double d = *value.get_ptr<const Json::number_float_t*>();
        // Nothing is rounded: 20.0 reads as 20, but 20.5 gives nothing.
        return isIntegralDouble(d) ? std::optional<qint64>(static_cast<qint64>(d)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integer(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value != nullptr ? integralValue(*value) : std::nullopt;
}

std::optional<bool> boolean(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<QString> string(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return toQString(value->get_ref<const std::string&>());
}

QString toQString(const std::string& utf8)
{
    // Passing the size keeps text after an embedded NUL, where a plain C string would end.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toStdString(const QString& text)
{
    return text.toStdString();
}

} // namespace JsonCoding
