#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>

#include <optional>

class PropertyValue;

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
};
