/*
 * Tests the battery record: decoding with fallbacks, the two values derived from its fields (an
 * image name and whether a firmware update is allowed), equality, copying and change signals.
 * Decoding is checked from JSON text through decoded, while the tests of derived values use
 * withState, which needs just the three fields those values depend on. An unknown number for a
 * state gives a fallback, but a wrongly typed member refuses the record.
 */
#include "foundation/accessoryinfo/BatteryInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Source = BatteryInfo::PowerSource;
using Status = BatteryInfo::ChargeStatus;

std::unique_ptr<BatteryInfo> decoded(const QByteArray& body)
{
    Decoded<BatteryInfo> result = BatteryInfo::decode(body, DecodingOptions{});
    EXPECT_TRUE(result) << body.constData() << ": " << result.error().toStdString();
    return result.take();
}

// Takes plain numbers instead of enumerators and goes through the decoder. The result is not
// checked here and callers use it at once, so the arguments must be ones that decode.
std::unique_ptr<BatteryInfo> withState(int powerSource, int status, double level)
{
    return BatteryInfo::fromJson(Json{{"powerSource", powerSource}, {"status", status}, {"level", level}}).take();
}

TEST(BatteryInfo, ReadsEveryMemberWithItsFallbacks)
{
    struct Case {
        const char* json;
        Source powerSource;
        float level;
        Status status;
        int currentBatteryVoltage;
        int inputChargeVoltage;
        int inputChargeCurrent;
    };
    // Unknown states fall back without harming the rest: powerSource 3 reads as NotReported and
    // status -1 as NotCharging, while level 80 is kept. A voltage written as 4100.0 is accepted
    // because its value is whole.
    const Case cases[] = {
        {R"({"powerSource":2,"level":57.5,"status":1,"currentBatteryVoltage":3912,"inputChargeVoltage":5000,
             "inputChargeCurrent":1200})",
         Source::Battery, 57.5F, Status::Charging1, 3912, 5000, 1200},
        {R"({})", Source::NotReported, 0.0F, Status::NotCharging, 0, 0, 0},
        {R"({"powerSource":null,"level":null,"status":null,"currentBatteryVoltage":null})", Source::NotReported, 0.0F,
         Status::NotCharging, 0, 0, 0},
        {R"({"powerSource":3,"level":80,"status":-1})", Source::NotReported, 80.0F, Status::NotCharging, 0, 0, 0},
        {R"({"powerSource":1,"status":3,"currentBatteryVoltage":4100.0,"extra":"ignored"})", Source::ExternalSupply,
         0.0F, Status::Charging3, 4100, 0, 0},
    };
    for (const Case& c : cases) {
        const auto info = decoded(c.json);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->powerSource(), c.powerSource) << c.json;
        EXPECT_EQ(info->level(), c.level) << c.json;
        EXPECT_EQ(info->status(), c.status) << c.json;
        EXPECT_EQ(info->currentBatteryVoltage(), c.currentBatteryVoltage) << c.json;
        EXPECT_EQ(info->inputChargeVoltage(), c.inputChargeVoltage) << c.json;
        EXPECT_EQ(info->inputChargeCurrent(), c.inputChargeCurrent) << c.json;
    }
}

TEST(BatteryInfo, AWronglyTypedMemberFailsTheRecord)
{
    // A fraction such as 3.5 is refused for a voltage, and 1e300 for the level because it lies
    // beyond the range of a float, about 3.4e38. The last text holds a byte that is not valid
    // UTF-8.
    for (const char* text : {R"({"level":"50"})", R"({"powerSource":"1"})", R"({"status":true})",
                             R"({"currentBatteryVoltage":3.5})", R"({"inputChargeVoltage":[]})",
                             R"({"inputChargeCurrent":{}})", R"({"level":1e300})", R"([])", "{", "", "\"\xff\""}) {
        EXPECT_FALSE(BatteryInfo::decode(QByteArray(text), DecodingOptions{})) << text;
    }
}

TEST(BatteryInfo, ImageNameFollowsSourceStatusAndLevel)
{
    struct Case {
        int powerSource;
        int status;
        double level;
        const char* imageName;
    };
    // A band includes its lower bound: 20 gives 20-40 and 40 gives 40-60. Above 80 the bands
    // depend on charging: 80-95 and 95-100 while charging, a single 80-100 otherwise. External
    // supply with status 0 shows the full charging image whatever the level, here 12, but with
    // status 3 the level counts again, so 79.5 gives 60-80. A level of -5 ends in the top band.
    const Case cases[] = {
        {1, 0, 12, "battery_charging_95-100"},     {2, 0, 80, "battery_notCharging_80-100"},
        {2, 2, 95, "battery_charging_95-100"},     {2, 1, 90, "battery_charging_80-95"},
        {2, 0, 10, "battery_notCharging_0-20"},    {2, 0, 0, "battery_notCharging_0-20"},
        {2, 0, 20, "battery_notCharging_20-40"},   {0, 1, 39.9, "battery_charging_20-40"},
        {2, 0, 40, "battery_notCharging_40-60"},   {1, 3, 79.5, "battery_charging_60-80"},
        {2, 0, 100, "battery_notCharging_80-100"}, {2, 0, -5, "battery_notCharging_80-100"},
        {2, 1, -5, "battery_charging_95-100"},     {2, 1, 80, "battery_charging_80-95"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withState(c.powerSource, c.status, c.level)->batteryImageName(), QLatin1String(c.imageName))
            << c.powerSource << " " << c.status << " " << c.level;
    }
}

TEST(BatteryInfo, FirmwareUpdateNeedsChargeOnBattery)
{
    struct Case {
        int powerSource;
        double level;
        bool allowed;
    };
    // On battery the level must be above 20, not at it: 20 is refused and 20.5 allowed. The other
    // two sources allow the update even at 5 and 0.
    const Case cases[] = {{2, 20, false}, {2, 3, false}, {2, 20.5, true}, {1, 5, true}, {0, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(withState(c.powerSource, 0, c.level)->allowFirmwareUpdate(), c.allowed)
            << c.powerSource << " " << c.level;
    }
}

TEST(BatteryInfo, EqualityComparesAllFieldsAndCopiesAreIndependent)
{
    const QByteArray body = R"({"powerSource":2,"level":57.5,"status":1,"currentBatteryVoltage":3912,
                                "inputChargeVoltage":5000,"inputChargeCurrent":1200})";
    const auto original = decoded(body);
    const auto copy = original->copy();
    EXPECT_TRUE(copy->isEqual(*original));

    for (const char* key :
         {"powerSource", "level", "status", "currentBatteryVoltage", "inputChargeVoltage", "inputChargeCurrent"}) {
        Json changed = Json::parse(body.constData());
        // Picks a value that differs from the present one and is still a known state: status goes
        // from 1 to 0, powerSource from 2 to 1. An unknown number would test the fallback instead.
        changed[key] = changed[key].get<double>() == 1 ? 0 : 1;
        EXPECT_FALSE(original->isEqual(*BatteryInfo::fromJson(changed).take())) << key;
    }

    copy->setLevel(10.0F);
    copy->setInputChargeCurrent(0);
    EXPECT_EQ(original->level(), 57.5F);
    EXPECT_EQ(original->inputChargeCurrent(), 1200);
}

TEST(BatteryInfo, ChangesAnnounceTheDerivedValues)
{
    const auto info = withState(2, 0, 50);
    QSignalSpy level(info.get(), &BatteryInfo::levelChanged);
    QSignalSpy image(info.get(), &BatteryInfo::batteryImageNameChanged);
    QSignalSpy update(info.get(), &BatteryInfo::allowFirmwareUpdateChanged);

    // Going from 50 to 10 moves the image from the 40-60 band to 0-20 and crosses the update limit
    // of 20, so both derived values change with the level.
    info->setLevel(10.0F);
    EXPECT_EQ(level.count(), 1);
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(update.count(), 1);
    EXPECT_FALSE(info->property("allowFirmwareUpdate").toBool());

    // The charging state affects the image but not the update permission, so the second count
    // stays at one.
    info->setStatus(Status::Charging2);
    EXPECT_EQ(image.count(), 2);
    EXPECT_EQ(update.count(), 1);
    EXPECT_EQ(info->property("batteryImageName").toString(), QStringLiteral("battery_charging_0-20"));

    // The voltage feeds neither derived value, and the level is already 10, so no count may move.
    info->setCurrentBatteryVoltage(3700);
    info->setLevel(10.0F);
    EXPECT_EQ(image.count(), 2);
    EXPECT_EQ(level.count(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
