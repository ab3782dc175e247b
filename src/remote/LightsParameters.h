#pragma once

#include "foundation/json/JsonCoding.h"

#include <optional>

// The "lights" object of a change a client asks for, turned into the members a light takes: "temperature" from
// kelvin to mired, "brightness" to a number (one below the scale to its bottom), and every member that is unknown,
// unusable or out of range dropped (and logged). What is left is safe to give the light's edits, which hold it
// within the light's own range.
class LightsParameters final {
public:
    LightsParameters() = delete;

    // The checked members; nothing when "temperature" is neither a number nor a string, which makes the whole
    // request invalid.
    static std::optional<Json> checked(const Json& lights);

    // The object with "temperature" in integer mired. A kelvin string that is not a whole number stays as it is
    // (validation drops it); a kelvin value without a mired value (about 0 K, or beyond the 64-bit range) is
    // dropped. Nothing when "temperature" is of another type.
    static std::optional<Json> convertTemperature(Json lights);

    // Whether the member is kept: a known name whose value has the type and range the light's controls accept.
    static bool isValidLightsParameter(const std::string& name, const Json& value);
};
