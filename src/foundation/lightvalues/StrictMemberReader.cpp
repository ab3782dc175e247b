/*
 * Reads typed members of a JSON object and remembers the first failure. Each read goes through
 * typed(), which looks the member up and checks its type; the required reads pass through
 * required(), which adds an error for absence. The object is held by reference, so it must outlive
 * the reader. After a failure the reads yield nothing, zero or an empty text, and ok() is what
 * tells these from real values.
 */
#include "StrictMemberReader.h"

#include <cmath>
#include <limits>

namespace {

// Beyond this magnitude a double no longer converts to qint64 without overflow.
constexpr double integerLimit = 9.2e18;

QString kindName(int kind)
{
    // Indexed by the numeric value of Kind, so the order must follow that enum: 0 is "an integer",
    // 3 is "an array".
    static const char* const names[] = {"an integer", "a number", "a string", "an array", "an object"};
    return QString::fromUtf8(names[kind]);
}

} // namespace

StrictMemberReader::StrictMemberReader(const Json& object) : m_object(object)
{
    if (!m_object.is_object()) {
        fail(QStringLiteral("Expected to decode an object but found %1 instead.")
                 .arg(QString::fromUtf8(m_object.type_name())));
    }
}

void StrictMemberReader::fail(const QString& message)
{
    // An empty m_error is the sign of success, so a failure must carry a non-empty message to
    // count.
    if (m_error.isEmpty()) {
        m_error = message;
    }
}

std::optional<qint64> StrictMemberReader::integralValue(const Json& value)
{
    // Tested first because is_number_integer() is true for unsigned numbers too, and there
    // 9223372036854775808 would wrap to a negative value.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsignedValue);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 4.0 passes, 4.5 fails the trunc test and 1e19 fails the limit. The limit lies a little
        // under 2^63, so integral doubles between the two are refused as well; the cast below
        // would be undefined for values out of range.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < integerLimit) {
            return static_cast<qint64>(d);
        }
    }
    return std::nullopt;
}

const Json* StrictMemberReader::typed(const char* key, Kind kind)
{
    // Also covers an object rejected by the constructor, so no lookup is tried on a value that has
    // no members.
    if (!ok()) {
        return nullptr;
    }
    const Json* value = JsonCoding::member(m_object, key);
    // Absence records no error here; that is left to required().
    if (value == nullptr) {
        return nullptr;
    }
    bool matches = false;
    switch (kind) {
    case Kind::Integer:
        // Judged by value, not by JSON type: a float such as 4.0 counts as an integer.
        matches = integralValue(*value).has_value();
        break;
    case Kind::Number:
        matches = value->is_number();
        break;
    case Kind::String:
        matches = value->is_string();
        break;
    case Kind::Array:
        matches = value->is_array();
        break;
    case Kind::Object:
        matches = value->is_object();
        break;
    }
    if (!matches) {
        fail(QStringLiteral("Expected to decode %1 for key \"%2\" but found %3 instead.")
                 .arg(kindName(static_cast<int>(kind)), QString::fromUtf8(key), QString::fromUtf8(value->type_name())));
        return nullptr;
    }
    return value;
}

const Json* StrictMemberReader::required(const char* key, Kind kind)
{
    const Json* value = typed(key, kind);
    if (value == nullptr) {
        // A null pointer may also mean a wrong type or an earlier failure. As fail() keeps the
        // first message, this one takes hold only when the member is really absent.
        fail(QStringLiteral("No value associated with key \"%1\".").arg(QString::fromUtf8(key)));
    }
    return value;
}

std::optional<qint64> StrictMemberReader::integer(const char* key)
{
    const Json* value = typed(key, Kind::Integer);
    return value != nullptr ? integralValue(*value) : std::nullopt;
}

std::optional<double> StrictMemberReader::number(const char* key)
{
    const Json* value = typed(key, Kind::Number);
    return value != nullptr ? std::optional<double>(value->get<double>()) : std::nullopt;
}

std::optional<QString> StrictMemberReader::string(const char* key)
{
    const Json* value = typed(key, Kind::String);
    return value != nullptr ? std::optional<QString>(JsonCoding::toQString(value->get_ref<const std::string&>()))
                            : std::nullopt;
}

const Json* StrictMemberReader::array(const char* key)
{
    return typed(key, Kind::Array);
}

const Json* StrictMemberReader::object(const char* key)
{
    return typed(key, Kind::Object);
}

double StrictMemberReader::requiredNumber(const char* key)
{
    const Json* value = required(key, Kind::Number);
    // The 0.0 is a placeholder after a failure; ok() tells it from a member that is 0.
    return value != nullptr ? value->get<double>() : 0.0;
}

QString StrictMemberReader::requiredString(const char* key)
{
    const Json* value = required(key, Kind::String);
    return value != nullptr ? JsonCoding::toQString(value->get_ref<const std::string&>()) : QString();
}

const Json* StrictMemberReader::requiredArray(const char* key)
{
    return required(key, Kind::Array);
}
