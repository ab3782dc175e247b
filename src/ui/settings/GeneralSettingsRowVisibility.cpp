/*
 * Works out which rows of the general tab show from a plain snapshot of inputs, without touching a
 * widget or a light. shownRows takes each row in turn, asks rowApplies for the row's own condition
 * and, for a row inside a section, also sectionApplies and the collapsed flag. Which section a row
 * lies in follows from the order of the row enum alone, so that order is part of the logic.
 */
#include "ui/settings/GeneralSettingsRowVisibility.h"

#include "foundation/transformers/PowerOnBehaviorValueTransformer.h"

namespace {

using Row = GeneralSettingsRow;
using Section = GeneralSettingsSection;
using Inputs = GeneralSettingsRowVisibility::Inputs;

bool sectionApplies(Section section, const Inputs& in)
{
    switch (section) {
    case Section::battery:
        return in.hasBattery;
    case Section::remote:
        return in.supportsRemoteControl;
    case Section::ledSettings:
        return in.supportsWifiLEDSetting || in.supportsFavouriteLEDSetting;
    case Section::advanced:
        break;
    }
    return true;
}

// What a row needs beyond its section.
bool rowApplies(Row row, const Inputs& in)
{
    // An empty optional equals no value, so a light without settings hides all three defaults
    // rows.
    const bool startsWithDefaults = in.powerOnBehavior == PowerOnBehaviorValueTransformer::storedDefaultsBehavior;
    switch (row) {
    case Row::defaultsTemperature:
        return startsWithDefaults && in.colorTemperatureBased;
    case Row::defaultsColorPicker:
        return startsWithDefaults && !in.colorTemperatureBased;
    case Row::defaultsBrightness:
        return startsWithDefaults;
    case Row::maximumBrightness:
        return in.hasPowerModeInfo;
    case Row::availableFirmware:
        return in.isFirmwareUpdateAvailable;
    case Row::remotePairedButton:
        return in.isRemoteConnected && in.canOpenAutoBrightnessHelp;
    case Row::remoteBrightness:
        return in.isRemoteConnected;
    case Row::remoteFirmware:
        return in.showRemoteControlFirmware;
    case Row::wifiLEDBrightness:
        return in.supportsWifiLEDSetting;
    case Row::favLEDBrightness:
        return in.supportsFavouriteLEDSetting;
    case Row::ipAddress:
        return in.showIPAddress;
    // Rows without a condition of their own, such as studioMode, end here and depend on their
    // section alone.
    default:
        return true;
    }
}

} // namespace

GeneralSettingsRowVisibility::Rows GeneralSettingsRowVisibility::shownRows(const Inputs& inputs)
{
    Rows shown;
    for (int index = 0; index < generalSettingsRowCount; ++index) {
        const auto row = static_cast<Row>(index);
        bool show = rowApplies(row, inputs);
        // A section row skips the collapsed test so that the user can expand it again: with a
        // battery and that section collapsed, batterySection shows while studioMode does not.
        if (const std::optional<Section> section = sectionOf(row)) {
            show = show && sectionApplies(*section, inputs) &&
                   (isSectionRow(row) || !inputs.collapsed[static_cast<std::size_t>(*section)]);
        }
        shown.set(static_cast<std::size_t>(index), show);
    }
    return shown;
}

std::optional<GeneralSettingsSection> GeneralSettingsRowVisibility::sectionOf(GeneralSettingsRow row)
{
    // Tested from the last section upwards, so the first match wins: remoteStatus lies before
    // ledSettingsSection but after remoteSection, which gives remote. A row moved in the enum
    // changes section with it.
    if (row >= Row::advancedSection) {
        return Section::advanced;
    }
    if (row >= Row::ledSettingsSection) {
        return Section::ledSettings;
    }
    if (row >= Row::remoteSection) {
        return Section::remote;
    }
    if (row >= Row::batterySection) {
        return Section::battery;
    }
    return std::nullopt;
}

bool GeneralSettingsRowVisibility::isSectionRow(GeneralSettingsRow row)
{
    return row == Row::batterySection || row == Row::remoteSection || row == Row::ledSettingsSection ||
           row == Row::advancedSection;
}
