#pragma once

#include "foundation/json/JsonCoding.h"

class PropertyValue;

// The plain JSON forms of property values, for general use and for the analytics wire. Doubles become decimals of
// two fractional digits (3.14159 gives 3.14); a date becomes ISO 8601 text in whole UTC seconds, on the wire whole
// seconds since 1970 with the fraction cut off. A double or date that no JSON number or text can carry (not finite,
// out of range) becomes null.
class PropertyValueJson final {
public:
    PropertyValueJson() = delete;

    static Json toJSON(const PropertyValue& value);
    static Json toMixpanelJSON(const PropertyValue& value);
};
