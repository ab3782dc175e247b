#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightValues.h"

// A light's working values written the way the light's own parts write them: a test sets up a state that an edit or
// a reply would reach, without going through either (the light hands out its values read-only).
inline LightValues& workingValues(LightDevice& light)
{
    return *light.documentExchange().lightValues().working();
}
