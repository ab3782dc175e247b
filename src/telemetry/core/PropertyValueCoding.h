#pragma once

#include "foundation/json/JsonCoding.h"
#include "telemetry/core/PropertyValue.h"

#include <QString>

#include <optional>

// The coded form of property values that the stores keep: {"type":"int","value":5}, one tag per kind, lists and maps
// holding coded values. A date is written as the seconds since 2001-01-01T00:00:00Z that the value keeps, fraction
// included; a double or date that is not finite as the text "NaN", "Infinity" or "-Infinity", so that every value can
// be stored and read back equal.
class PropertyValueCoding final {
public:
    PropertyValueCoding() = delete;

    static Json encode(const PropertyValue& value);
    // An unknown tag, a missing member or a payload of another kind gives nothing and, when asked, the reason. Lists
    // and maps nested deeper than JsonCoding::maximumNestingDepth are refused too.
    static std::optional<PropertyValue> decode(const Json& json, QString* error = nullptr);

    // A whole map: one object whose members are coded values.
    static Json encodeMap(const PropertyMap& properties);
    // Anything but an object, or a member that does not decode (the reason then names it), gives nothing.
    static std::optional<PropertyMap> decodeMap(const Json& json, QString* error = nullptr);

    // A date on its own, as a coded date's payload.
    static Json encodeDate(PropertyValue::Date date);
    static std::optional<PropertyValue::Date> decodeDate(const Json& json);
};
