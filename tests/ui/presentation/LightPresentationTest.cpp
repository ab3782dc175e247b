/*
 * Checks the object that turns one light's records into the images and texts shown for it, and
 * that announces when they change. The tests put records into a test light, watch a change signal
 * with a spy and then read the presentation again. Both ways of changing a record are covered,
 * replacing it whole and setting a member in place, because an observer of only one would leave
 * the display stale. The last test destroys the light while the presentation lives on.
 */
#include "ui/presentation/LightPresentation.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/devices/light/TestLight.h"
#include "tests/support/LightRecords.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/ui/presentation/RecordsForTests.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

class LightPresentationTest : public ::testing::Test {
protected:
    std::unique_ptr<TestLight> makeLight(TestLight::Capabilities capabilities)
    {
        // The light is built on the fixture's manager; the tests hold it in a local pointer, so it
        // is gone before the manager is.
        return std::make_unique<TestLight>(m_manager, std::nullopt, capabilities);
    }

    // Must stay ahead of the manager, which is initialized from its services.
    TestDeviceServices m_services;
    RecordingDeviceManagement m_manager{m_services.services};
};

TEST_F(LightPresentationTest, BatteryTextsFollowTheRecordAndTheBypass)
{
    const auto light = makeLight({.hasBattery = true});
    // The bypass is off, so the missing image below comes from the missing battery record alone.
    light->setCurrentLightSettings(settingsRecord(false), wholeRecordKey());
    LightPresentation presentation(*light);
    QSignalSpy changes(&presentation, &LightPresentation::batteryChanged);
    EXPECT_EQ(presentation.batteryImageName(), std::nullopt);
    EXPECT_TRUE(presentation.batteryImage().isNull());

    light->setBatteryInfo(batteryRecord(2, 72.4, 0, 3706), wholeRecordKey());
    // At least one signal is asked for, not an exact number, so one change may be announced more
    // than once.
    EXPECT_GE(changes.size(), 1);
    // A level of 72.4 falls in the 60-80 image, while the tool tip rounds it to the nearest five,
    // 70%. The 3706 millivolts read as 3.71 V.
    EXPECT_EQ(presentation.batteryImageName(), QStringLiteral("battery_notCharging_60-80"));
    EXPECT_FALSE(presentation.batteryImage().isNull());
    EXPECT_EQ(presentation.batteryTooltip(),
              QStringLiteral("Power Source: Battery\nBattery Level: 70%\nBattery Voltage: 3.71 V"));

    // A member that changes inside the record is announced too.
    changes.clear();
    confirmedBatteryInfo(*light).setLevel(90);
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(presentation.batteryImageName(), QStringLiteral("battery_notCharging_80-100"));

    // Switching the bypass on changes the tool tip as well as the image, so the tool tip is announced with it.
    changes.clear();
    workingSettings(*light).setBypassBattery(true);
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(presentation.batteryImageName(), QStringLiteral("bypassMode"));
    // While the bypass is on, the level and voltage rows are left out, though the battery record
    // is still there.
    EXPECT_EQ(presentation.batteryTooltip(), QStringLiteral("Power Source: Battery"));

    // So does a settings record replaced whole.
    changes.clear();
    // Only the settings are replaced. The battery record keeps the level of 90 set above, so its
    // rows return with that value.
    light->setCurrentLightSettings(settingsRecord(false), wholeRecordKey());
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(presentation.batteryTooltip(),
              QStringLiteral("Power Source: Battery\nBattery Level: 90%\nBattery Voltage: 3.71 V"));
}

TEST_F(LightPresentationTest, PowerModeFollowsTheAccessoryInfo)
{
    const auto light = makeLight({.maximumBrightness = 70});
    LightPresentation presentation(*light);
    QSignalSpy changes(&presentation, &LightPresentation::powerModeChanged);
    EXPECT_EQ(presentation.powerModeImageName(), std::nullopt);
    EXPECT_EQ(presentation.powerModeInfo(), std::nullopt);

    auto info = AccessoryInfo::fromJson(Json{{"serialNumber", "SIM1-2"}, {"productName", "Test"}}).take();
    // Stops the test if the JSON was not accepted, since the pointer is used on the next line.
    ASSERT_NE(info, nullptr);
    info->setPowerInfo(powerRecord(1, 100));
    // The power record is attached first, because the light takes over the accessory info here and
    // the local pointer is empty afterwards.
    light->setCurrentAccessoryInfo(std::move(info), wholeRecordKey());
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(presentation.powerModeImageName(), QStringLiteral("power_mode_40"));
    // The 70% is the light's own maximum brightness, given when it was made, and not the 100 in
    // the power record.
    EXPECT_EQ(presentation.powerModeTooltip(),
              QStringLiteral("Current USB power supply limits brightness to 70% (400 lm)."));
    EXPECT_FALSE(presentation.powerModeImage().isNull());

    changes.clear();
    // Changes a record nested inside the accessory info, so the presentation has to follow the
    // inner object as well as the outer one.
    workingAccessoryInfo(*light).powerInfo()->setOperationMode(PowerInfo::OperationMode::Mode5);
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(presentation.powerModeInfo(), QStringLiteral("100% (1000 lm)"));
}

TEST_F(LightPresentationTest, WifiFollowsTheRecordAndConstantTextsNameTheProduct)
{
    const auto light = makeLight({});
    LightPresentation presentation(*light);
    QSignalSpy changes(&presentation, &LightPresentation::wifiChanged);
    EXPECT_EQ(presentation.wifiInfoTooltip(), std::nullopt);
    EXPECT_TRUE(presentation.wifiSignalStrengthImage().isNull());

    light->setWifiInfo(wifiRecord(Json{{"rssi", -90}}), wholeRecordKey());
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(presentation.wifiSignalStrengthImageName(), QStringLiteral("wifi_low"));
    changes.clear();
    // The record changed in place, as observers of the property path see it.
    light->property("wifiInfo").value<WifiInfo*>()->setRssi(-20);
    EXPECT_GE(changes.size(), 1);
    // An RSSI of -20 reads as full strength, where the -90 before it gave the low image.
    EXPECT_EQ(presentation.wifiInfoTooltip(), QStringLiteral("Wi-Fi Signal Strength: 100%"));

    EXPECT_EQ(presentation.usbConnectionImageName(), std::nullopt);
    EXPECT_EQ(presentation.settingsWindowTitle(), light->typeName() + QStringLiteral(" Settings"));
    EXPECT_EQ(presentation.settingsButtonTooltip(),
              QStringLiteral("Open ") + light->typeName() + QStringLiteral(" Settings"));
}

TEST_F(LightPresentationTest, ALightThatGoesAwayReadsAsALightWithoutRecords)
{
    auto light = makeLight({.hasBattery = true});
    light->setBatteryInfo(batteryRecord(2, 50, 0, 3700), wholeRecordKey());
    LightPresentation presentation(*light);
    // Makes sure there was a text to lose; otherwise the checks after the reset would prove
    // nothing.
    ASSERT_TRUE(presentation.batteryTooltip().has_value());
    // The presentation does not keep the light alive. From here it must answer with no value
    // instead of reaching for the destroyed light.
    light.reset();
    EXPECT_EQ(presentation.batteryTooltip(), std::nullopt);
    EXPECT_EQ(presentation.powerModeInfo(), std::nullopt);
    EXPECT_EQ(presentation.wifiInfoTooltip(), std::nullopt);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
