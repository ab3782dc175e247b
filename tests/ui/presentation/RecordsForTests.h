/*
 * Builds battery, power, Wi-Fi and settings records for tests by decoding small JSON objects
 * through the classes' own fromJson, then hands the taken result to the caller, who owns it.
 */
#pragma once

#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightsettings/LightSettings.h"

#include <memory>

// Records as a light would report them, from their JSON forms.
inline std::unique_ptr<BatteryInfo> batteryRecord(int powerSource, double level, int status, int millivolts)
{
    return BatteryInfo::fromJson(Json{{"powerSource", powerSource},
                                      {"level", level},
                                      {"status", status},
                                      {"currentBatteryVoltage", millivolts}})
        .take();
}

inline std::unique_ptr<PowerInfo> powerRecord(int operationMode, int maximumBrightness, int maximumLumen = 1000)
{
    return PowerInfo::fromJson(Json{{"operationMode", operationMode},
                                    {"maximumBrightness", maximumBrightness},
                                    {"maximumLumen", maximumLumen}})
        .take();
}

inline std::unique_ptr<WifiInfo> wifiRecord(const Json& members)
{
    return WifiInfo::fromJson(members).take();
}

inline std::unique_ptr<LightSettings> settingsRecord(bool bypassBattery)
{
    // An empty object is decoded first and the flag goes in through the setter. The decode
    // therefore has to succeed without any members, because settings is dereferenced with no null
    // check.
    auto settings = LightSettings::fromJson(Json::object(), {}).take();
    settings->setBypassBattery(bypassBattery);
    return settings;
}
