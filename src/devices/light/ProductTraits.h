#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The product family, as the interface and the application shell tell lights apart.
enum class ProductFamily { none, vantor, strano, stranoQuen };

// A capability that can depend on how the light is attached and on the firmware build it runs.
struct CapabilityRule {
    bool overNetwork = false;
    bool overUSB = false;
    // The first build that has it; 0 for every build, also before the light has reported its build.
    int fromBuild = 0;

    static constexpr CapabilityRule always(int fromBuild = 0) { return {true, true, fromBuild}; }
    static constexpr CapabilityRule networkOnly(int fromBuild = 0) { return {true, false, fromBuild}; }
    static constexpr CapabilityRule usbOnly(int fromBuild = 0) { return {false, true, fromBuild}; }

    // For a light attached by USB or not, running the build (nothing before it has reported one).
    constexpr bool holds(bool usb, std::optional<int> build) const
    {
        if (!(usb ? overUSB : overNetwork)) {
            return false;
        }
        return fromBuild == 0 || (build && *build >= fromBuild);
    }
};

// The constants of one product: one record per row of the product table, read by the light through its class
// constants. What differs in behaviour rather than in value stays code in a product class.
struct ProductTraits {
    // The product's name in log lines and tests: the name of the class that once held these constants.
    const char* className = "LightDevice";
    // In English; the light shows it translated in the className context.
    const char* typeName = "";
    QString firmwareFileName{};
    ProductFamily family = ProductFamily::none;
    // The interface names the light in its family's own texts ("Switch Vantor on") rather than by its type name: the
    // first key light, whose texts the later ones were made from, and every strip.
    bool namedByFamily = false;

    // Firmware pieces and resends of a failed piece, over the network and over USB.
    int firmwareUpdateChunkSize = 4096;
    int usbFirmwareUpdateChunkSize = 4096;
    int firmwareUploadRetryCount = 10;
    int usbFirmwareUploadRetryCount = 10;
    // Whether the light takes firmware updates from us at all, and the first build that can install one.
    bool receivesFirmware = true;
    int firstUpdatableBuild = 0;
    int criticalFirmwareBuildNumber = 0;
    std::chrono::duration<double> usbResponseTimeout{8.0};

    bool isAmbientLight = false;
    bool useJavascriptScenes = false;
    bool supportsProperPowerMode = false;
    int additionalLEDIndicatorCount = 0;
    bool ignoreTemperature = false;
    // The folder of the certificates of the secure channel; none for a light without one.
    std::optional<QString> certificatesDirectoryName{};
    bool supportsUnsecuredNetworks = false;
    bool hasBattery = false;
    bool supportsFavourite1LEDSetting = false;
    bool supportsFavourite2LEDSetting = false;
    // The brightness limit of the power supply, when the light reports one, is the light's maximum.
    bool powerSupplyLimitsBrightness = false;

    CapabilityRule supportsScenes{};
    CapabilityRule fastSwitchesJavascriptScenes{};
    CapabilityRule supportsWebSockets{};
    CapabilityRule supportsUSBReports{};
    CapabilityRule supportsSetAccessoryInfo{};
    CapabilityRule supportsRemoteControl{};
    CapabilityRule supportsWifiLEDSetting{};
};
