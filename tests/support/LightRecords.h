#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"

#include <type_traits>

// The light's documents, which it hands to no one but its own parts; this key is the tests' way in.
struct LightDevice::RecordsKey final {};

// The key to replace a light's record whole, as the light does with what it answered. Anywhere but in the light and its
// document host it is made from RecordsKey alone.
static_assert(!std::is_default_constructible_v<LightDevice::WholeRecordKey>);
inline LightDevice::WholeRecordKey wholeRecordKey()
{
    return LightDevice::WholeRecordKey(LightDevice::RecordsKey{});
}

struct LightRecordsAccess {
    static DocumentExchange& documents(LightDevice& light) { return light.documents(LightDevice::RecordsKey{}); }
};

// A light's records written the way the light's own parts write them: a test sets up a state that an edit or a
// reply would reach, without going through either (the light hands out its records read-only).
inline LightValues& workingValues(LightDevice& light)
{
    return *LightRecordsAccess::documents(light).lightValues().working();
}

inline LightSettings& workingSettings(LightDevice& light)
{
    return *LightRecordsAccess::documents(light).lightSettings().working();
}

inline AccessoryInfo& workingAccessoryInfo(LightDevice& light)
{
    return *LightRecordsAccess::documents(light).accessoryInfo().working();
}

inline BatteryInfo& confirmedBatteryInfo(LightDevice& light)
{
    return *LightRecordsAccess::documents(light).batteryInfo().confirmed();
}
