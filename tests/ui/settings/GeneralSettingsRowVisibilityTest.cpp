/*
 * Checks which rows of the general settings are shown for a given set of inputs. Each case takes a
 * fresh copy of one baseline, changes a few inputs through a function, and names rows that must be
 * shown and rows that must be hidden. The visible rows come back as a set of flags indexed by the
 * row's number, from which a helper reads one. Rows that a case does not name are not checked.
 */
#include "ui/settings/GeneralSettingsRowVisibility.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Row = GeneralSettingsRow;
using Inputs = GeneralSettingsRowVisibility::Inputs;

// A light with a remote and both kinds of LEDs, every section expanded, its help articles at hand.
Inputs remoteLightWithEverySectionOpen()
{
    // Inputs not set here keep their initial values; the first case relies on this, as it changes
    // nothing and expects no connected remote.
    Inputs inputs;
    inputs.supportsRemoteControl = true;
    inputs.supportsWifiLEDSetting = true;
    inputs.supportsFavouriteLEDSetting = true;
    // Anything but 2, the value with which the cases below bring up the rows for the defaults.
    inputs.powerOnBehavior = 1;
    inputs.showIPAddress = true;
    inputs.canOpenAutoBrightnessHelp = true;
    return inputs;
}

bool rowShown(const Inputs& inputs, Row row)
{
    return GeneralSettingsRowVisibility::shownRows(inputs).test(static_cast<std::size_t>(row));
}

TEST(GeneralSettingsRowVisibilityTest, EachRowShowsOnlyWhileWhatItEditsExists)
{
    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
        std::vector<Row> shown;
        std::vector<Row> hidden;
    } cases[] = {
        {"no remote connected",
         [](Inputs&) {},
         {Row::remoteStatus, Row::remotePairingExplanation},
         {Row::remotePairedButton, Row::remoteBrightness, Row::remoteFirmware}},
        {"a connected remote",
         [](Inputs& in) { in.isRemoteConnected = true; },
         {Row::remotePairedButton, Row::remoteBrightness},
         {Row::remoteFirmware}},
        {"a connected remote, no help to open",
         [](Inputs& in) {
             in.isRemoteConnected = true;
             // Takes away the help alone while the remote stays connected: the paired button needs
             // both, the brightness only the connection.
             in.canOpenAutoBrightnessHelp = false;
         },
         {Row::remoteBrightness},
         {Row::remotePairedButton}},
        {"a connected remote, forced updates",
         [](Inputs& in) {
             in.isRemoteConnected = true;
             // The case of a plain connected remote expects the firmware row to be hidden, so it
             // is this input that brings it up.
             in.showRemoteControlFirmware = true;
         },
         {Row::remoteFirmware},
         {}},
        {"the remote section collapsed",
         [](Inputs& in) {
             in.isRemoteConnected = true;
             // The flags are indexed by the section's number. The remote stays connected, so its
             // brightness row is hidden by the collapse alone, while the row of the section itself
             // remains.
             in.collapsed[static_cast<std::size_t>(GeneralSettingsSection::remote)] = true;
         },
         {Row::remoteSection},
         {Row::remoteStatus, Row::remoteBrightness}},
        {"a white light starting with its defaults",
         [](Inputs& in) {
             in.powerOnBehavior = 2;
             // Decides between the two editors for the defaults: the temperature if set, the
             // colour picker if not. The brightness is shown either way.
             in.colorTemperatureBased = true;
         },
         {Row::defaultsTemperature, Row::defaultsBrightness},
         {Row::defaultsColorPicker}},
        {"a strip starting with its defaults",
         [](Inputs& in) { in.powerOnBehavior = 2; },
         {Row::defaultsColorPicker, Row::defaultsBrightness},
         {Row::defaultsTemperature}},
        {"no settings yet",
         [](Inputs& in) { in.powerOnBehavior.reset(); },
         {Row::powerOnBehavior},
         {Row::defaultsTemperature, Row::defaultsColorPicker, Row::defaultsBrightness}},
        {"attached by USB", [](Inputs& in) { in.showIPAddress = false; }, {Row::hideDevice}, {Row::ipAddress}},
        {"an update due, a limiting power supply",
         [](Inputs& in) {
             // Two independent inputs share this case: the update brings the firmware row, the
             // power information the maximum brightness.
             in.isFirmwareUpdateAvailable = true;
             in.hasPowerModeInfo = true;
         },
         {Row::availableFirmware, Row::maximumBrightness},
         {}},
        {"the favourite LEDs alone",
         [](Inputs& in) { in.supportsWifiLEDSetting = false; },
         {Row::ledSettingsSection, Row::favLEDBrightness},
         {Row::wifiLEDBrightness}},
        {"no LEDs",
         [](Inputs& in) {
             // Both kinds have to be missing before the section's own row goes; with only one
             // missing, as in the case before, it stays.
             in.supportsWifiLEDSetting = false;
             in.supportsFavouriteLEDSetting = false;
         },
         {},
         {Row::ledSettingsSection, Row::wifiLEDBrightness, Row::favLEDBrightness}},
        {"no battery, the battery section expanded",
         [](Inputs&) {},
         {},
         {Row::batterySection, Row::studioMode, Row::energySaving}},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that no change carries over into the next.
        Inputs inputs = remoteLightWithEverySectionOpen();
        c.change(inputs);
        for (const Row row : c.shown) {
            // The row is printed as its number in the enumeration, next to the name of the case.
            EXPECT_TRUE(rowShown(inputs, row)) << c.what << ": row " << static_cast<int>(row);
        }
        for (const Row row : c.hidden) {
            EXPECT_FALSE(rowShown(inputs, row)) << c.what << ": row " << static_cast<int>(row);
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
