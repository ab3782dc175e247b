#pragma once

#include <array>
#include <bitset>
#include <optional>

// The rows of the general settings tab, top down. The first rows belong to no section; then come the battery, remote
// control, LED indicator and advanced sections, each a section row followed by its own rows.
enum class GeneralSettingsRow {
    name,
    powerOnBehavior,
    defaultsTemperature,
    defaultsColorPicker,
    defaultsBrightness,
    maximumBrightness,
    availableFirmware,
    batterySection,
    studioMode,
    energySaving,
    energySavingLevel,
    energySavingBrightness,
    remoteSection,
    remoteStatus,
    remotePairingExplanation,
    remotePairedButton,
    remoteBrightness,
    remoteFirmware,
    ledSettingsSection,
    wifiLEDBrightness,
    favLEDBrightness,
    advancedSection,
    ipAddress,
    hideDevice,
};

inline constexpr int generalSettingsRowCount = static_cast<int>(GeneralSettingsRow::hideDevice) + 1;

// The sections the user collapses and expands, shared by every light's window.
enum class GeneralSettingsSection { battery, remote, ledSettings, advanced };

inline constexpr int generalSettingsSectionCount = static_cast<int>(GeneralSettingsSection::advanced) + 1;

// Which rows of the general tab show for a light. A section row shows while the light has what its section is about
// (the advanced section always); a row of a section shows while its section row does and the user has not
// collapsed the section. Beyond that a row shows only while what it edits exists: the power-on defaults while the
// light starts with them (the white temperature for key and ring lights, the colour for strips), the remote's
// brightness target while a remote is connected, each LED's brightness for the LEDs the light has, and so on.
class GeneralSettingsRowVisibility final {
public:
    GeneralSettingsRowVisibility() = delete;

    struct Inputs {
        bool hasBattery = false;
        bool supportsRemoteControl = false;
        bool isRemoteConnected = false;
        // The help on the remote's Auto mode, all its row holds, can be opened.
        bool canOpenAutoBrightnessHelp = false;
        bool supportsWifiLEDSetting = false;
        bool supportsFavouriteLEDSetting = false;
        // Indexed by GeneralSettingsSection.
        std::array<bool, generalSettingsSectionCount> collapsed{};
        // None without settings.
        std::optional<int> powerOnBehavior;
        bool colorTemperatureBased = false;
        // The power supply limits the light and says so.
        bool hasPowerModeInfo = false;
        bool isFirmwareUpdateAvailable = false;
        bool showRemoteControlFirmware = false;
        bool showIPAddress = false;
    };

    // Indexed by GeneralSettingsRow.
    using Rows = std::bitset<generalSettingsRowCount>;

    static Rows shownRows(const Inputs& inputs);

    // The section a row lies in, its section row included; none for the rows before the first section.
    static std::optional<GeneralSettingsSection> sectionOf(GeneralSettingsRow row);
    static bool isSectionRow(GeneralSettingsRow row);
};
