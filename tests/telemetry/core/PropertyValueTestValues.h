#pragma once

#include "telemetry/core/PropertyValue.h"

#include <chrono>
#include <string>

// Values shared by the tests of property values and their helpers.
namespace PropertyValueTestValues {

inline PropertyValue::Date secondsAfter1970(double seconds)
{
    return PropertyValue::Date(std::chrono::duration<double>(seconds));
}

inline std::string written(const Json& json)
{
    return json.dump();
}

} // namespace PropertyValueTestValues
