/*
 * Gives each property of a light that observers follow a compile-time constant holding its path as
 * text. A path starts at the light and steps through one property per dot: sceneParameters goes
 * from currentLightValues to scene to sceneParameters. The same last step can hang off two
 * records, so hue watches the working value and originalHue the confirmed one, and only the first
 * step differs. The compiler checks the constant's name but not the text in its braces, so when a
 * property on the way is renamed, the text here has to be changed with it.
 */
#pragma once

#include "platform/PropertyPath.h"

// The property paths of a light (LightDevice and the records it holds) that its observers follow. A path written out
// where it is used and misspelt would fail only when it is observed; a misspelt name here does not compile.
class LightPaths final {
public:
    // No object is ever needed: the constants are static and are reached through the class, as in
    // LightPaths::hue. Being static constexpr members they are also implicitly inline, so a new
    // one needs no definition in a source file. A constant's name need not match the last step of
    // its path: remoteTargetLux ends in targetLuxValue, and remoteAccessoryId ends in accessoryId,
    // since the short names would not say which record they belong to. Go by the text in the
    // braces when looking for the property behind a constant.
    LightPaths() = delete;

    // The light itself.
    static constexpr PropertyPath name{"name"}, hidden{"hidden"}, reachable{"reachable"},
        apiAccessDisabled{"apiAccessDisabled"}, changeNotTaken{"changeNotTaken"}, isRemotePaired{"isRemotePaired"},
        isRemoteConnected{"isRemoteConnected"}, pairingActionLocalizedString{"pairingActionLocalizedString"},
        pairedStateLocalizedString{"pairedStateLocalizedString"},
        connectedRemoteControlImage{"connectedRemoteControlImage"};

    // Its working values.
    static constexpr PropertyPath lightIsOn{"currentLightValues.lightIsOn"},
        temperature{"currentLightValues.temperature"}, hue{"currentLightValues.hue"},
        saturation{"currentLightValues.saturation"}, brightness{"currentLightValues.brightness"},
        temperatureBased{"currentLightValues.temperatureBased"}, scene{"currentLightValues.scene"},
        sceneParameters{"currentLightValues.scene.sceneParameters"};
    // The values the light last confirmed.
    static constexpr PropertyPath originalScene{"originalLightValues.scene"}, originalHue{"originalLightValues.hue"},
        originalSaturation{"originalLightValues.saturation"}, originalBrightness{"originalLightValues.brightness"},
        originalTemperatureBased{"originalLightValues.temperatureBased"};

    // Its accessory info.
    static constexpr PropertyPath serialNumber{"currentAccessoryInfo.serialNumber"},
        firmwareBuildNumber{"currentAccessoryInfo.firmwareBuildNumber"},
        powerMode{"currentAccessoryInfo.powerInfo.powerMode"},
        maximumBrightness{"currentAccessoryInfo.powerInfo.maximumBrightness"},
        maximumLumen{"currentAccessoryInfo.powerInfo.maximumLumen"},
        remotePairing{"currentAccessoryInfo.bluetoothInfo.pairing"},
        remotePaired{"currentAccessoryInfo.bluetoothInfo.paired"},
        remoteAccessoryId{"currentAccessoryInfo.bluetoothInfo.remoteControl.accessoryId"},
        remoteFirmwareVersion{"currentAccessoryInfo.bluetoothInfo.remoteControl.firmwareVersionString"};

    // Its battery and Wi-Fi.
    static constexpr PropertyPath batteryStatus{"batteryInfo.status"}, batteryLevel{"batteryInfo.level"},
        batteryPowerSource{"batteryInfo.powerSource"}, batteryImageName{"batteryInfo.batteryImageName"},
        batteryVoltage{"batteryInfo.currentBatteryVoltage"}, wifiRssi{"wifiInfo.rssi"},
        wifiSignalStrength{"wifiInfo.signalStrength"},
        wifiSignalStrengthPercentage{"wifiInfo.signalStrengthPercentage"}, wifiSsid{"wifiInfo.ssid"},
        wifiFrequency{"wifiInfo.frequencyMHz"};

    // Its working settings.
    static constexpr PropertyPath powerOnBehavior{"currentLightSettings.powerOnBehavior"},
        powerOnTemperature{"currentLightSettings.powerOnTemperature"}, powerOnHue{"currentLightSettings.powerOnHue"},
        powerOnSaturation{"currentLightSettings.powerOnSaturation"},
        powerOnTemperatureBased{"currentLightSettings.powerOnTemperatureBased"},
        powerOnBrightness{"currentLightSettings.powerOnBrightness"},
        bypassBattery{"currentLightSettings.bypassBattery"},
        energySavingEnabled{"currentLightSettings.energySavingEnabled"},
        energySavingMinimumBatteryLevel{"currentLightSettings.energySavingMinimumBatteryLevel"},
        energySavingBrightnessAdjustmentEnabled{"currentLightSettings.energySavingBrightnessAdjustmentEnabled"},
        energySavingBrightness{"currentLightSettings.energySavingBrightness"},
        ledIndicator{"currentLightSettings.ledIndicator"},
        remoteTargetLux{"currentLightSettings.remoteControl.autoMode.targetLuxValue"};
};
