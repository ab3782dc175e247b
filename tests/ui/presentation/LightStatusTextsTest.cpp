/*
 * Checks the functions that derive a light's status images, tool tips and window titles from its
 * records, called without any light or presentation object. A null record stands for one the light
 * has not reported, and an empty optional for nothing to show. Tables of cases cover the battery,
 * power supply and Wi-Fi texts, concentrating on rounding, band edges and the order in which
 * conditions win.
 */
#include "ui/presentation/LightStatusTexts.h"
#include "tests/ui/presentation/RecordsForTests.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Texts = LightStatusTexts;
using Optional = std::optional<QString>;

// Wraps a literal in the optional type the functions return. A null pointer would give an optional
// holding a null string, so an expected absence has to be written as std::nullopt.
Optional text(const char* value)
{
    return QString::fromUtf8(value);
}

TEST(LightStatusTextsTest, BatteryImageFollowsTheBypassBeforeTheRecord)
{
    const auto battery = batteryRecord(2, 50, 0, 3700);
    const auto bypassed = settingsRecord(true);
    const auto notBypassed = settingsRecord(false);
    // Having no battery wins over everything, even a bypass that is switched on.
    EXPECT_EQ(Texts::batteryImageName(false, battery.get(), bypassed.get()), std::nullopt);
    EXPECT_EQ(Texts::batteryImageName(true, battery.get(), bypassed.get()), text("bypassMode"));
    // The bypass is decided from the settings alone and needs no battery record.
    EXPECT_EQ(Texts::batteryImageName(true, nullptr, bypassed.get()), text("bypassMode"));
    EXPECT_EQ(Texts::batteryImageName(true, battery.get(), notBypassed.get()), text("battery_notCharging_40-60"));
    // Without a settings record the bypass counts as off and the battery level picks the image.
    EXPECT_EQ(Texts::batteryImageName(true, battery.get(), nullptr), text("battery_notCharging_40-60"));
    EXPECT_EQ(Texts::batteryImageName(true, nullptr, nullptr), std::nullopt);
}

struct BatteryCase {
    // Source 2 reads as the battery; 0 and 1 both read as the power adapter.
    int powerSource;
    double level;
    int millivolts;
    bool bypass;
    const char* tooltip;
};

class BatteryTooltipTest : public ::testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryTooltipTest, ListsSourceLevelAndVoltage)
{
    const BatteryCase& each = GetParam();
    const auto battery = batteryRecord(each.powerSource, each.level, 0, each.millivolts);
    const auto settings = settingsRecord(each.bypass);
    EXPECT_EQ(Texts::batteryTooltip(true, battery.get(), settings.get()), text(each.tooltip));
}

// Levels go to the nearest five, so 72.4 gives 70% and 72.5 gives 75%. A level and voltage of zero
// are still listed, whereas the bypass reduces the text to its source row.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatteryTooltipTest,
    ::testing::Values(
        BatteryCase{2, 72.4, 3706, false, "Power Source: Battery\nBattery Level: 70%\nBattery Voltage: 3.71 V"},
        BatteryCase{1, 72.5, 3700, false, "Power Source: Power Adapter\nBattery Level: 75%\nBattery Voltage: 3.70 V"},
        // Exactly between two hundredths of a volt rounds up, whatever binary floating point makes of it.
        BatteryCase{0, 100, 3705, false, "Power Source: Power Adapter\nBattery Level: 100%\nBattery Voltage: 3.71 V"},
        BatteryCase{2, 0, 0, false, "Power Source: Battery\nBattery Level: 0%\nBattery Voltage: 0.00 V"},
        BatteryCase{2, 40, 3900, true, "Power Source: Battery"}));

TEST(LightStatusTextsTest, NoBatteryToolTipWithoutABatteryOrItsRecord)
{
    const auto battery = batteryRecord(2, 50, 0, 3700);
    EXPECT_EQ(Texts::batteryTooltip(false, battery.get(), nullptr), std::nullopt);
    EXPECT_EQ(Texts::batteryTooltip(true, nullptr, nullptr), std::nullopt);
}

TEST(LightStatusTextsTest, UsbImageAndToolTipWhileConnectedByUsb)
{
    EXPECT_EQ(Texts::usbConnectionImageName(true), text("usb_connection"));
    EXPECT_EQ(Texts::usbConnectionTooltip(true), text("USB-connected"));
    EXPECT_EQ(Texts::usbConnectionImageName(false), std::nullopt);
    EXPECT_EQ(Texts::usbConnectionTooltip(false), std::nullopt);
}

struct PowerCase {
    // Chooses how the image and information are found: by the supply's reported limit when true,
    // by its mode when false. The tool tip function does not take it.
    bool proper;
    int mode;
    int maximumBrightness;
    Optional image;
    Optional tooltip;
    Optional info;
};

class PowerModeTest : public ::testing::TestWithParam<PowerCase> {};

// The light's own maximum brightness, which a limited supply allows.
constexpr double lightMaximum = 70;

TEST_P(PowerModeTest, ImageToolTipAndInformation)
{
    const PowerCase& each = GetParam();
    // The 800 lumens show up only in the information of the cases with proper set; the others
    // expect 400, 700 or 1000, which go with the mode.
    const auto power = powerRecord(each.mode, each.maximumBrightness, 800);
    EXPECT_EQ(Texts::powerModeImageName(each.proper, power.get()), each.image);
    EXPECT_EQ(Texts::powerModeTooltip(power.get(), lightMaximum), each.tooltip);
    EXPECT_EQ(Texts::powerModeInfo(each.proper, power.get(), lightMaximum), each.info);
}

const Optional full = text("Current power supply enables maximum brightness (1000 lm).");
// The 70% comes from lightMaximum; the record's own limit is 100 or 64 in the cases that use this
// text.
const Optional limited400 = text("Current USB power supply limits brightness to 70% (400 lm).");
const Optional limited700 = text("Current USB power supply limits brightness to 70% (700 lm).");

// The image changes between 29 and 30 and again between 62 and 63. Limits of 101 and -1 have no
// image, but the information still prints them unclamped. In mode 3 a limit of 64 turns the full
// text into the 400 lm one, while mode 4 stays at full even with a limit of 10.
INSTANTIATE_TEST_SUITE_P(Cases, PowerModeTest,
                         ::testing::Values(
                             // By the reported limit: the bands' edges, and what lies outside 0 to 100.
                             PowerCase{true, 5, 0, text("power_mode_20"), full, text("0% (800 lm)")},
                             PowerCase{true, 5, 29, text("power_mode_20"), full, text("29% (800 lm)")},
                             PowerCase{true, 5, 30, text("power_mode_40"), full, text("30% (800 lm)")},
                             PowerCase{true, 5, 62, text("power_mode_60"), full, text("62% (800 lm)")},
                             PowerCase{true, 5, 63, text("power_mode_65"), full, text("63% (800 lm)")},
                             PowerCase{true, 5, 89, text("power_mode_80"), full, text("89% (800 lm)")},
                             PowerCase{true, 5, 100, text("power_mode_100"), full, text("100% (800 lm)")},
                             PowerCase{true, 5, 101, std::nullopt, full, text("101% (800 lm)")},
                             PowerCase{true, 5, -1, std::nullopt, full, text("-1% (800 lm)")},
                             // By the mode.
                             PowerCase{false, 0, 100, std::nullopt, std::nullopt, std::nullopt},
                             PowerCase{false, 1, 100, text("power_mode_40"), limited400, text("70% (400 lm)")},
                             PowerCase{false, 2, 100, text("power_mode_65"), limited700, text("70% (700 lm)")},
                             PowerCase{false, 3, 100, text("power_mode_100"), full, text("100% (1000 lm)")},
                             // A mode-3 supply that reports a lower limit counts as mode 1 or 2.
                             PowerCase{false, 3, 64, text("power_mode_40"), limited400, text("70% (400 lm)")},
                             PowerCase{false, 4, 10, text("power_mode_100"), full, text("100% (1000 lm)")}));

TEST(LightStatusTextsTest, NoPowerModeWithoutPowerInformation)
{
    // A missing record gives no image whichever way the image would have been chosen.
    EXPECT_EQ(Texts::powerModeImageName(true, nullptr), std::nullopt);
    EXPECT_EQ(Texts::powerModeImageName(false, nullptr), std::nullopt);
    EXPECT_EQ(Texts::powerModeTooltip(nullptr, 100), std::nullopt);
    EXPECT_EQ(Texts::powerModeInfo(true, nullptr, 100), std::nullopt);
}

struct WifiCase {
    // The record's JSON members; one that is left out drops its row from the tool tip.
    Json members;
    const char* image;
    const char* tooltip;
};

class WifiTest : public ::testing::TestWithParam<WifiCase> {};

TEST_P(WifiTest, ImageAndToolTip)
{
    const auto wifi = wifiRecord(GetParam().members);
    // A null record is valid input to the functions below, so a rejected JSON object would
    // otherwise look like a wrong text.
    ASSERT_NE(wifi, nullptr);
    EXPECT_EQ(Texts::wifiSignalStrengthImageName(wifi.get()), text(GetParam().image));
    EXPECT_EQ(Texts::wifiInfoTooltip(wifi.get()), text(GetParam().tooltip));
}

// An RSSI of -20 gives 100%, -70 gives 52% and -90 gives 0%. The second case has no ssid, so its
// tool tip starts with the frequency.
INSTANTIATE_TEST_SUITE_P(
    Cases, WifiTest,
    ::testing::Values(WifiCase{{{"rssi", -20}, {"ssid", "Studio"}, {"frequencyMHz", 2412}},
                               "wifi_high",
                               "Wi-Fi Network: Studio\nWi-Fi Frequency: 2.412 GHz\nWi-Fi Signal Strength: 100%"},
                      WifiCase{{{"rssi", -70}, {"frequencyMHz", 5000}},
                               "wifi_medium",
                               "Wi-Fi Frequency: 5.0 GHz\nWi-Fi Signal Strength: 52%"},
                      // Only an RSSI: the single signal-strength row.
                      WifiCase{{{"rssi", -90}}, "wifi_low", "Wi-Fi Signal Strength: 0%"}));

TEST(LightStatusTextsTest, NoWifiImageOrToolTipWithoutTheRecord)
{
    EXPECT_EQ(Texts::wifiSignalStrengthImageName(nullptr), std::nullopt);
    EXPECT_EQ(Texts::wifiInfoTooltip(nullptr), std::nullopt);
}

// Megahertz become gigahertz with trailing zeros dropped but at least one decimal kept: 5180 gives
// 5.18 and 5000 gives 5.0. The largest 32-bit value must keep all ten digits, which rules out
// rounding to a few significant places.
TEST(LightStatusTextsTest, FrequenciesInTheirShortestExactForm)
{
    EXPECT_EQ(Texts::gigahertz(2412), QStringLiteral("2.412"));
    EXPECT_EQ(Texts::gigahertz(5000), QStringLiteral("5.0"));
    EXPECT_EQ(Texts::gigahertz(5180), QStringLiteral("5.18"));
    EXPECT_EQ(Texts::gigahertz(0), QStringLiteral("0.0"));
    EXPECT_EQ(Texts::gigahertz(2147483647), QStringLiteral("2147483.647"));
}

TEST(LightStatusTextsTest, SettingsTitleAndButtonNameTheProduct)
{
    EXPECT_EQ(Texts::settingsWindowTitle(QStringLiteral("Vantor Rix")), QStringLiteral("Vantor Rix Settings"));
    EXPECT_EQ(Texts::settingsButtonTooltip(QStringLiteral("Vantor Rix")), QStringLiteral("Open Vantor Rix Settings"));
    // A name holding a placeholder is not filled again.
    EXPECT_EQ(Texts::settingsWindowTitle(QStringLiteral("%1 %2")), QStringLiteral("%1 %2 Settings"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
