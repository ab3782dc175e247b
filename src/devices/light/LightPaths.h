#pragma once

#include "platform/PropertyPath.h"

// The property paths of a light (LightDevice and the records it holds) that its observers follow. A path written out
// where it is used and misspelt would fail only when it is observed; a misspelt name here does not compile.
class LightPaths final {
public:
    LightPaths() = delete;

    // The light itself.
    static constexpr PropertyPath name{"name"};
    static constexpr PropertyPath hidden{"hidden"};
    static constexpr PropertyPath apiAccessDisabled{"apiAccessDisabled"};
    static constexpr PropertyPath isRemotePaired{"isRemotePaired"};
    static constexpr PropertyPath isRemoteConnected{"isRemoteConnected"};
    static constexpr PropertyPath pairingActionLocalizedString{"pairingActionLocalizedString"};
    static constexpr PropertyPath pairedStateLocalizedString{"pairedStateLocalizedString"};
    static constexpr PropertyPath connectedRemoteControlImage{"connectedRemoteControlImage"};

    // Its working values.
    static constexpr PropertyPath lightIsOn{"currentLightValues.lightIsOn"};
    static constexpr PropertyPath temperature{"currentLightValues.temperature"};
    static constexpr PropertyPath hue{"currentLightValues.hue"};
    static constexpr PropertyPath saturation{"currentLightValues.saturation"};
    static constexpr PropertyPath brightness{"currentLightValues.brightness"};
    static constexpr PropertyPath temperatureBased{"currentLightValues.temperatureBased"};
    static constexpr PropertyPath scene{"currentLightValues.scene"};
    static constexpr PropertyPath sceneParameters{"currentLightValues.scene.sceneParameters"};
    // The scene of the values the light last confirmed.
    static constexpr PropertyPath originalScene{"originalLightValues.scene"};

    // Its accessory info.
    static constexpr PropertyPath serialNumber{"currentAccessoryInfo.serialNumber"};
    static constexpr PropertyPath firmwareBuildNumber{"currentAccessoryInfo.firmwareBuildNumber"};
    static constexpr PropertyPath powerMode{"currentAccessoryInfo.powerInfo.powerMode"};
    static constexpr PropertyPath maximumBrightness{"currentAccessoryInfo.powerInfo.maximumBrightness"};
    static constexpr PropertyPath maximumLumen{"currentAccessoryInfo.powerInfo.maximumLumen"};
    static constexpr PropertyPath remotePairing{"currentAccessoryInfo.bluetoothInfo.pairing"};
    static constexpr PropertyPath remotePaired{"currentAccessoryInfo.bluetoothInfo.paired"};
    static constexpr PropertyPath remoteAccessoryId{"currentAccessoryInfo.bluetoothInfo.remoteControl.accessoryId"};
    static constexpr PropertyPath remoteFirmwareVersion{
        "currentAccessoryInfo.bluetoothInfo.remoteControl.firmwareVersionString"};

    // Its battery and Wi-Fi.
    static constexpr PropertyPath batteryStatus{"batteryInfo.status"};
    static constexpr PropertyPath batteryLevel{"batteryInfo.level"};
    static constexpr PropertyPath batteryPowerSource{"batteryInfo.powerSource"};
    static constexpr PropertyPath batteryImageName{"batteryInfo.batteryImageName"};
    static constexpr PropertyPath batteryVoltage{"batteryInfo.currentBatteryVoltage"};
    static constexpr PropertyPath wifiRssi{"wifiInfo.rssi"};
    static constexpr PropertyPath wifiSignalStrength{"wifiInfo.signalStrength"};
    static constexpr PropertyPath wifiSignalStrengthPercentage{"wifiInfo.signalStrengthPercentage"};
    static constexpr PropertyPath wifiSsid{"wifiInfo.ssid"};
    static constexpr PropertyPath wifiFrequency{"wifiInfo.frequencyMHz"};

    // Its working settings.
    static constexpr PropertyPath powerOnBehavior{"currentLightSettings.powerOnBehavior"};
    static constexpr PropertyPath powerOnTemperature{"currentLightSettings.powerOnTemperature"};
    static constexpr PropertyPath powerOnHue{"currentLightSettings.powerOnHue"};
    static constexpr PropertyPath powerOnSaturation{"currentLightSettings.powerOnSaturation"};
    static constexpr PropertyPath powerOnTemperatureBased{"currentLightSettings.powerOnTemperatureBased"};
    static constexpr PropertyPath powerOnBrightness{"currentLightSettings.powerOnBrightness"};
    static constexpr PropertyPath bypassBattery{"currentLightSettings.bypassBattery"};
    static constexpr PropertyPath energySavingEnabled{"currentLightSettings.energySavingEnabled"};
    static constexpr PropertyPath energySavingMinimumBatteryLevel{
        "currentLightSettings.energySavingMinimumBatteryLevel"};
    static constexpr PropertyPath energySavingBrightnessAdjustmentEnabled{
        "currentLightSettings.energySavingBrightnessAdjustmentEnabled"};
    static constexpr PropertyPath energySavingBrightness{"currentLightSettings.energySavingBrightness"};
    static constexpr PropertyPath ledIndicator{"currentLightSettings.ledIndicator"};
    static constexpr PropertyPath remoteTargetLux{"currentLightSettings.remoteControl.autoMode.targetLuxValue"};
};
