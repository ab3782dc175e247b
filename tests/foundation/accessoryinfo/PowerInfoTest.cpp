/*
 * Checks how PowerInfo is built from JSON, what it derives from the operation mode and the
 * brightness limit, and how it compares, copies and signals. Decoding is table-driven: each row of
 * DecodeCase goes through one parameterised test. The remaining tests get their objects from the
 * small helpers, which end in the same PowerInfo::fromJson, so they rest on the fallbacks that the
 * table pins down.
 */
#include "foundation/accessoryinfo/PowerInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Mode = PowerInfo::OperationMode;

// EXPECT is used because gtest's fatal ASSERT can only return from a void function, so take() is
// reached after a failed decode too. The error text is evaluated only in the macro's failing
// branch.
std::unique_ptr<PowerInfo> decoded(const Json& json)
{
    Decoded<PowerInfo> result = PowerInfo::fromJson(json);
    EXPECT_TRUE(result) << json << ": " << result.error().toStdString();
    return result.take();
}

std::unique_ptr<PowerInfo> decoded(const char* text)
{
    return decoded(Json::parse(text));
}

// Leaves out the lumen value and the source, which then take their fallbacks; neither plays a part
// in the tests that call this.
std::unique_ptr<PowerInfo> withModeAndLimit(int operationMode, int maximumBrightness)
{
    return decoded(Json{{"operationMode", operationMode}, {"maximumBrightness", maximumBrightness}});
}

// Rows fill this by position. The two neighbouring ints can be swapped without a compile error, so
// keep the brightness before the lumen value.
struct DecodeCase {
    const char* json;
    Mode operationMode;
    int maximumBrightness;
    int maximumLumen;
    std::optional<PowerInfo::Source> source;
};

class PowerInfoDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(PowerInfoDecoding, OddMembersTakeTheirFallbacks)
{
    const DecodeCase& c = GetParam();
    const auto info = decoded(c.json);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->operationMode(), c.operationMode);
    EXPECT_EQ(info->maximumBrightness(), c.maximumBrightness);
    EXPECT_EQ(info->maximumLumen(), c.maximumLumen);
    EXPECT_EQ(info->source(), c.source);
}

// The value of the source object in the first row, with the inner braces holding the pdo's voltage
// and current. The copy test compares with it too.
const PowerInfo::Source usbSource{1, 2, {5000, 3000}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerInfoDecoding,
    testing::Values(
        DecodeCase{R"({"operationMode":3,"maximumBrightness":80,"maximumLumen":640,
                       "source":{"usbStatus":1,"type":2,"pdo":{"voltage":5000,"current":3000}}})",
                   Mode::Mode3, 80, 640, usbSource},
        DecodeCase{R"({})", Mode::Mode0, 100, 100, std::nullopt},
        DecodeCase{R"({"operationMode":7})", Mode::Mode0, 100, 100, std::nullopt},
        DecodeCase{R"({"operationMode":-1,"maximumBrightness":null,"maximumLumen":"500"})", Mode::Mode0, 100, 100,
                   std::nullopt},
        DecodeCase{R"({"operationMode":"5","maximumBrightness":80.5,"maximumLumen":true})", Mode::Mode0, 100, 100,
                   std::nullopt},
        DecodeCase{R"({"operationMode":5.0,"maximumBrightness":60.0,"maximumLumen":1e12})", Mode::Mode5, 60, 100,
                   std::nullopt},
        // A source lacking any required member, or of the wrong shape, is dropped without touching the rest.
        DecodeCase{R"({"operationMode":1,"source":{"usbStatus":1,"type":2,"pdo":{"voltage":5000}}})", Mode::Mode1, 100,
                   100, std::nullopt},
        DecodeCase{R"({"operationMode":1,"source":{"usbStatus":1,"type":"2","pdo":{"voltage":5,"current":3}}})",
                   Mode::Mode1, 100, 100, std::nullopt},
        DecodeCase{R"({"operationMode":1,"source":{"usbStatus":1,"type":2,"pdo":[]}})", Mode::Mode1, 100, 100,
                   std::nullopt},
        DecodeCase{R"({"operationMode":1,"source":"usb"})", Mode::Mode1, 100, 100, std::nullopt}));

// An empty object decodes to fallbacks, but a top-level value of another kind is an error.
TEST(PowerInfo, OnlyAnObjectDecodes)
{
    for (const char* text : {"[]", "3", "null", R"("power")"}) {
        EXPECT_FALSE(PowerInfo::fromJson(Json::parse(text))) << text;
    }
}

TEST(PowerInfo, PowerModeSplitsModeThreeByTheLimit)
{
    struct Case {
        int operationMode;
        int maximumBrightness;
        Mode powerMode;
    };
    // Mode 3 is split by the limit: up to 64 gives Mode1, 65 to 99 gives Mode2 and 100 gives
    // Mode3. The limit of -10 yields Mode1, so it is not replaced by the fallback of 100, which
    // would give Mode3. The rows for modes 2, 5 and 0 show those passing through whatever the
    // limit.
    const Case cases[] = {{3, 64, Mode::Mode1},  {3, 65, Mode::Mode2}, {3, 99, Mode::Mode2}, {3, 100, Mode::Mode3},
                          {3, -10, Mode::Mode1}, {2, 40, Mode::Mode2}, {5, 10, Mode::Mode5}, {0, 50, Mode::Mode0}};
    for (const Case& c : cases) {
        const auto info = withModeAndLimit(c.operationMode, c.maximumBrightness);
        EXPECT_EQ(info->powerMode(), c.powerMode) << c.operationMode << " " << c.maximumBrightness;
    }
}

TEST(PowerInfo, MaxBrightnessStop)
{
    struct Case {
        int operationMode;
        int maximumBrightness;
        bool properPowerMode;
        std::optional<int> stop;
    };
    // Where there is a stop, it equals the limit. The flag matters at the edges: mode 3 at 100 has
    // no stop without it and 100 with it, and mode 0 goes from none to its limit. Mode 2 at 100
    // has a stop even without the flag. The empty braces stand for no stop.
    const Case cases[] = {
        {3, 80, false, 80}, {3, 100, false, std::nullopt}, {1, 30, false, 30},          {2, 100, false, 100},
        {0, 50, false, {}}, {4, 50, false, std::nullopt},  {5, 50, true, std::nullopt}, {3, 100, true, 100},
        {0, 70, true, 70},
    };
    for (const Case& c : cases) {
        const auto info = withModeAndLimit(c.operationMode, c.maximumBrightness);
        EXPECT_EQ(info->maxBrightnessStop(c.properPowerMode), c.stop)
            << c.operationMode << " " << c.maximumBrightness << " " << c.properPowerMode;
    }
}

TEST(PowerInfo, EqualityComparesModeAndLimitOnly)
{
    const auto base = decoded(R"({"operationMode":3,"maximumBrightness":80,"maximumLumen":640})");
    // The lumen value differs and one side has a source, yet the two count as equal.
    EXPECT_TRUE(base->isEqual(*decoded(R"({"operationMode":3,"maximumBrightness":80,"maximumLumen":100,
        "source":{"usbStatus":1,"type":2,"pdo":{"voltage":5000,"current":3000}}})")));
    EXPECT_FALSE(base->isEqual(*decoded(R"({"operationMode":3,"maximumBrightness":81,"maximumLumen":640})")));
    EXPECT_FALSE(base->isEqual(*decoded(R"({"operationMode":2,"maximumBrightness":80,"maximumLumen":640})")));
}

TEST(PowerInfo, CopyIsIndependentAndKeepsEveryField)
{
    const auto original = decoded(R"({"operationMode":3,"maximumBrightness":80,"maximumLumen":640,
        "source":{"usbStatus":1,"type":2,"pdo":{"voltage":5000,"current":3000}}})");
    const auto copy = original->copy();
    EXPECT_TRUE(copy->isEqual(*original));
    // isEqual ignores these two fields, so a copy that lost them would still pass the check above.
    EXPECT_EQ(copy->maximumLumen(), 640);
    EXPECT_EQ(copy->source(), usbSource);

    copy->setMaximumBrightness(50);
    copy->setSource(std::nullopt);
    EXPECT_EQ(original->maximumBrightness(), 80);
    EXPECT_EQ(original->source(), usbSource);
    EXPECT_FALSE(copy->isEqual(*original));
}

TEST(PowerInfo, PowerModeIsAnnouncedWhenItsInputsChange)
{
    const auto info = decoded(R"({"operationMode":3,"maximumBrightness":100})");
    // The spies are attached after decoding, so they count only what the setters emit.
    QSignalSpy powerMode(info.get(), &PowerInfo::powerModeChanged);
    QSignalSpy limit(info.get(), &PowerInfo::maximumBrightnessChanged);
    QSignalSpy mode(info.get(), &PowerInfo::operationModeChanged);

    // Setting the value already held emits nothing, and the lumen value is not an input of the
    // power mode.
    info->setMaximumBrightness(100);
    info->setMaximumLumen(900);
    EXPECT_EQ(powerMode.count(), 0);
    EXPECT_EQ(limit.count(), 0);

    // In mode 3, going from 100 to 70 moves the power mode from Mode3 to Mode2, so both signals
    // fire once.
    info->setMaximumBrightness(70);
    EXPECT_EQ(limit.count(), 1);
    EXPECT_EQ(powerMode.count(), 1);
    EXPECT_EQ(info->powerMode(), Mode::Mode2);

    // Counts accumulate over the test: this is the second change of the power mode.
    info->setOperationMode(Mode::Mode4);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(powerMode.count(), 2);
    // Read by name through Qt's meta-object system, which also checks the property declaration and
    // the enum's conversion to QVariant.
    EXPECT_EQ(info->property("powerMode").value<Mode>(), Mode::Mode4);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
