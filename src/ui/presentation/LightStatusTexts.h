#pragma once

#include <QString>

#include <optional>

class BatteryInfo;
class LightSettings;
class PowerInfo;
class WifiInfo;

// The status a light's row and settings show, worked out from the light's records: the names of its status images
// and its tool tips and texts. Nothing here keeps state; LightPresentation follows a light and asks again whenever
// a record these read changes. Absent records are null pointers; "none" is std::nullopt.
class LightStatusTexts final {
public:
    LightStatusTexts() = delete;

    // "bypassMode" while a battery light runs from its adapter, else the battery record's own image; none without a
    // battery or its record.
    static std::optional<QString> batteryImageName(bool hasBattery, const BatteryInfo* battery,
                                                   const LightSettings* settings);
    // Power source, and unless the battery is bypassed its level (to 5 %) and voltage; one row a line.
    static std::optional<QString> batteryTooltip(bool hasBattery, const BatteryInfo* battery,
                                                 const LightSettings* settings);

    static std::optional<QString> usbConnectionImageName(bool connectedByUsb);
    static std::optional<QString> usbConnectionTooltip(bool connectedByUsb);

    // "power_mode_<n>" by the limit the light reports (lights that report it properly) or by its power mode.
    static std::optional<QString> powerModeImageName(bool supportsProperPowerMode, const PowerInfo* power);
    // lightMaximumBrightness: the light's own maximum in percent, which a limited USB supply allows.
    static std::optional<QString> powerModeTooltip(const PowerInfo* power, double lightMaximumBrightness);
    static std::optional<QString> powerModeInfo(bool supportsProperPowerMode, const PowerInfo* power,
                                                double lightMaximumBrightness);

    // "wifi_low", "wifi_medium" or "wifi_high"; none without a Wi-Fi record.
    static std::optional<QString> wifiSignalStrengthImageName(const WifiInfo* wifi);
    // Network, frequency and signal strength, each where known; the empty text when none is.
    static std::optional<QString> wifiInfoTooltip(const WifiInfo* wifi);

    static QString settingsWindowTitle(const QString& typeName);
    static QString settingsButtonTooltip(const QString& typeName);

    // A frequency in MHz as GHz in the shortest form that reads back exactly, with at least one decimal
    // (2412 gives "2.412", 5000 gives "5.0").
    static QString gigahertz(int megahertz);
};
