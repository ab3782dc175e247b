/*
 * Looks up single members of a received JSON object, sorts each into absent, refused or present,
 * and encodes members for the wire. The typed readers report failure through `ok` and a ready
 * error text, so a message decoder only has to pass that text on. writable and encodedMember work
 * the other way and replace a discarded value before it is encoded.
 */
#include "securechannel/jsonrpc/JsonRpcFields.h"

#include <cmath>
#include <limits>

namespace JsonRpcFields {

std::optional<qint64> integralValue(const Json& value)
{
    // Unsigned is tested first because is_number_integer is also true for unsigned values; without
    // this branch 9223372036854775808 would wrap to a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // 2^63 is the first value past the signed range; it is exact as a double.
        constexpr double limit = 9223372036854775808.0;
        const double number = value.get<double>();
        // The upper bound is exclusive because 2^63 does not fit, while -2^63 does; a cast from
        // outside the range is undefined. 3.0 gives 3, 1.5 gives nothing.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -limit && number < limit) {
            return static_cast<qint64>(number);
        }
    }
    return std::nullopt;
}

Field<QString> optionalString(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        // An empty Field keeps `ok` true, so absence is no failure here and a caller that needs
        // the member must check `value`.
        return {};
    }
    if (!found->is_string()) {
        return {std::nullopt, false, wrongType(key, "a string")};
    }
    return {JsonCoding::toQString(found->get_ref<const std::string&>()), true, {}};
}

Field<qint64> optionalInteger(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    const std::optional<qint64> number = integralValue(*found);
    if (!number) {
        return {std::nullopt, false, wrongType(key, "an integer")};
    }
    return {number, true, {}};
}

std::optional<Json> optionalValue(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return *found;
}

QString missingKey(const char* key)
{
    return QStringLiteral("No value associated with key \"%1\"").arg(QLatin1String(key));
}

QString wrongType(const char* key, const char* expected)
{
    return QStringLiteral("Expected %1 for key \"%2\"").arg(QLatin1String(expected), QLatin1String(key));
}

Json writable(const Json& value)
{
    return value.is_discarded() ? Json(nullptr) : value;
}

std::optional<QByteArray> encodedMember(const std::optional<Json>& value)
{
    if (!value) {
        return std::nullopt;
    }
    // A present but discarded value gives the bytes `null`, which differs from the absent case
    // above.
    return JsonCoding::dump(writable(*value));
}

} // namespace JsonRpcFields
