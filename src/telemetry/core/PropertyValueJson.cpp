#include "telemetry/core/PropertyValueJson.h"

#include "telemetry/core/PropertyValue.h"

#include <QDateTime>

#include <array>
#include <charconv>
#include <cmath>

namespace {

// ISO 8601 text stops at year 9999; later (and pre-Christian) dates have no text form.
constexpr double earliestIsoSeconds = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double latestIsoSeconds = 253402300799.0;   // 9999-12-31T23:59:59Z

// Every double of smaller magnitude converts to qint64 without overflow.
constexpr double jsonIntegralLimit = 9.2e18;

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
    if (!std::isfinite(seconds) || std::fabs(seconds) >= jsonIntegralLimit) {
        return nullptr;
    }
    return static_cast<qint64>(std::trunc(seconds));
}

// A list or map with its elements or members converted by the given JSON form.
Json convertedContents(const PropertyValue& value, Json (*convert)(const PropertyValue&))
{
    if (const PropertyValue::Array* elements = value.asArray()) {
        Json list = Json::array();
        for (const PropertyValue& element : *elements) {
            list.push_back(convert(element));
        }
        return list;
    }
    Json object = Json::object();
    for (const auto& [key, member] : *value.asDictionary()) {
        object[JsonCoding::toStdString(key)] = convert(member);
    }
    return object;
}

} // namespace

Json PropertyValueJson::toJSON(const PropertyValue& value)
{
    using Kind = PropertyValue::Kind;
    switch (value.kind()) {
    case Kind::String:
        return JsonCoding::toStdString(*value.asString());
    case Kind::Int:
        return *value.asInt();
    case Kind::Double:
        return twoDigitDecimal(*value.asDouble());
    case Kind::Bool:
        return *value.asBool();
    case Kind::Date:
        return isoText(secondsSince1970(*value.asDate()));
    case Kind::Array:
    case Kind::Dictionary:
        return convertedContents(value, &PropertyValueJson::toJSON);
    }
    return nullptr;
}

Json PropertyValueJson::toMixpanelJSON(const PropertyValue& value)
{
    using Kind = PropertyValue::Kind;
    switch (value.kind()) {
    case Kind::Date:
        return wholeSeconds(secondsSince1970(*value.asDate()));
    case Kind::Array:
    case Kind::Dictionary:
        return convertedContents(value, &PropertyValueJson::toMixpanelJSON);
    default:
        return toJSON(value);
    }
}
