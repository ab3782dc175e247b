/*
 * Checks WifiInfo's JSON reading and writing, the signal percentage and strength class it derives
 * from rssi, and its equality, copies and change signals. Objects come from two helpers that both
 * decode JSON, one from full text and one from an rssi alone. Only rssi is required, so the second
 * helper gives the smallest valid object, with ssid and frequency absent.
 */
#include "foundation/accessoryinfo/WifiInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Strength = WifiInfo::SignalStrength;

std::unique_ptr<WifiInfo> decoded(const char* text)
{
    Decoded<WifiInfo> result = WifiInfo::fromJson(Json::parse(text));
    EXPECT_TRUE(result) << text << ": " << result.error().toStdString();
    return result.take();
}

// No expectation is needed here, since an integer rssi on its own is a complete object.
std::unique_ptr<WifiInfo> withRssi(int rssi)
{
    return WifiInfo::fromJson(Json{{"rssi", rssi}}).take();
}

TEST(WifiInfo, ReadsOptionalMembersAndRequiresRssi)
{
    struct Case {
        const char* json;
        std::optional<QString> ssid;
        std::optional<int> frequencyMHz;
        int rssi;
    };
    // A null optional member reads the same as a missing one, -70.0 is accepted as the integer
    // -70, and the unlisted bssid is ignored. An empty ssid is still present: QString() makes an
    // engaged optional, and Qt compares null and empty strings as equal.
    const Case cases[] = {
        {R"({"ssid":"Studio","frequencyMHz":2412,"rssi":-50})", QStringLiteral("Studio"), 2412, -50},
        {R"({"rssi":-70})", std::nullopt, std::nullopt, -70},
        {R"({"ssid":null,"frequencyMHz":null,"rssi":-70.0,"bssid":"x"})", std::nullopt, std::nullopt, -70},
        {R"({"ssid":"","rssi":-1})", QString(), std::nullopt, -1},
    };
    for (const Case& c : cases) {
        const auto info = decoded(c.json);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->ssid(), c.ssid) << c.json;
        EXPECT_EQ(info->frequencyMHz(), c.frequencyMHz) << c.json;
        EXPECT_EQ(info->rssi(), c.rssi) << c.json;
    }
}

TEST(WifiInfo, MissingRssiOrAWrongTypeFails)
{
    // An optional member may be absent or null, but one of the wrong type, such as a numeric ssid,
    // fails the whole object instead of being dropped.
    for (const char* text : {R"({})", R"({"ssid":"Studio","frequencyMHz":2412})", R"({"rssi":null})",
                             R"({"rssi":"-50"})", R"({"rssi":-50.5})", R"({"ssid":5,"rssi":-50})",
                             R"({"frequencyMHz":"2412","rssi":-50})", R"([{"rssi":-50}])", R"("wifi")"}) {
        EXPECT_FALSE(WifiInfo::fromJson(Json::parse(text))) << text;
    }
}

TEST(WifiInfo, SignalStrengthFollowsRssi)
{
    struct Case {
        int rssi;
        double percentage;
        Strength strength;
    };
    // The percentage is 0 up to -85 and jumps to about 25 at -84; from -20 upwards it stays at
    // 100. The class is Low up to -77, Medium from -76 to -65 and High from -64, so the rows sit
    // in pairs on either side of each boundary.
    const Case cases[] = {
        {-100, 0.0, Strength::Low},    {-85, 0.0, Strength::Low},       {-84, 25.124, Strength::Low},
        {-77, 39.169, Strength::Low},  {-76, 41.057, Strength::Medium}, {-65, 59.899, Strength::Medium},
        {-64, 61.436, Strength::High}, {-50, 79.870, Strength::High},   {-21, 99.755, Strength::High},
        {-20, 100.0, Strength::High},  {10, 100.0, Strength::High},
    };
    for (const Case& c : cases) {
        const auto info = withRssi(c.rssi);
        // The expected values are rounded to three decimals, hence the tolerance.
        EXPECT_NEAR(info->signalStrengthPercentage(), c.percentage, 0.001) << c.rssi;
        EXPECT_EQ(info->signalStrength(), c.strength) << c.rssi;
    }
}

TEST(WifiInfo, WritesPresentMembersOnly)
{
    // Keys are written in alphabetical order, although the input starts with ssid. Absent members
    // are left out, not written as null.
    EXPECT_EQ(JsonCoding::dumpString(decoded(R"({"ssid":"Studio","frequencyMHz":5180,"rssi":-42})")->toJson()),
              R"({"frequencyMHz":5180,"rssi":-42,"ssid":"Studio"})");
    EXPECT_EQ(JsonCoding::dumpString(withRssi(-42)->toJson()), R"({"rssi":-42})");
}

TEST(WifiInfo, EqualityAndIndependentCopies)
{
    const auto original = decoded(R"({"ssid":"Studio","frequencyMHz":2412,"rssi":-50})");
    const auto copy = original->copy();
    EXPECT_TRUE(copy->isEqual(*original));

    // Each variant departs from the original in one respect: no ssid, no frequency, another letter
    // case in the ssid, or an rssi one lower.
    for (const char* other : {R"({"frequencyMHz":2412,"rssi":-50})", R"({"ssid":"Studio","rssi":-50})",
                              R"({"ssid":"studio","frequencyMHz":2412,"rssi":-50})",
                              R"({"ssid":"Studio","frequencyMHz":2412,"rssi":-51})"}) {
        EXPECT_FALSE(original->isEqual(*decoded(other))) << other;
    }

    copy->setSsid(std::nullopt);
    copy->setRssi(-80);
    EXPECT_EQ(original->ssid(), QStringLiteral("Studio"));
    EXPECT_EQ(original->rssi(), -50);
}

TEST(WifiInfo, RssiChangesAnnounceTheDerivedValues)
{
    const auto info = withRssi(-50);
    QSignalSpy rssi(info.get(), &WifiInfo::rssiChanged);
    QSignalSpy percentage(info.get(), &WifiInfo::signalStrengthPercentageChanged);
    QSignalSpy strength(info.get(), &WifiInfo::signalStrengthChanged);

    info->setRssi(-50);
    EXPECT_EQ(rssi.count() + percentage.count() + strength.count(), 0);

    // From -50 to -80 the percentage falls and the class goes from High to Low, so all three
    // signals are due.
    info->setRssi(-80);
    EXPECT_EQ(rssi.count(), 1);
    EXPECT_EQ(percentage.count(), 1);
    EXPECT_EQ(strength.count(), 1);
    EXPECT_EQ(info->property("signalStrength").value<Strength>(), Strength::Low);
    // An absent ssid appears through the property system as an invalid QVariant, not as an empty
    // string.
    EXPECT_FALSE(info->property("ssid").isValid());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
