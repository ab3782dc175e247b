#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"

// A light's records written the way the light's own parts write them: a test sets up a state that an edit or a
// reply would reach, without going through either (the light hands out its records read-only).
inline LightValues& workingValues(LightDevice& light)
{
    return *light.documentExchange().lightValues().working();
}

inline LightSettings& workingSettings(LightDevice& light)
{
    return *light.documentExchange().lightSettings().working();
}

inline AccessoryInfo& workingAccessoryInfo(LightDevice& light)
{
    return *light.documentExchange().accessoryInfo().working();
}

inline BatteryInfo& confirmedBatteryInfo(LightDevice& light)
{
    return *light.documentExchange().batteryInfo().confirmed();
}
