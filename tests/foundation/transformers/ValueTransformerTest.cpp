/*
 * Checks the value transformers, looked up by name in a registry, against a table of inputs and
 * exact results. Every row runs through one parameterised test, which makes the forward or the
 * reverse call and compares both type and value of the result. Further tests cover what rows
 * cannot express: instance sharing and reversibility in the registry, the static validity and
 * number helpers, class constants, a round trip over whole percentages, and the abort on a reverse
 * call that is not allowed. Table and tests share an absent value, a numeric string and a function
 * that words values for failure messages.
 */
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "foundation/transformers/DurationValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/RoundedMiredToKelvinValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"
#include "foundation/transformers/ValueTransformerRegistry.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

enum class Direction { Forward, Reverse };

struct Case {
    const char* name;
    Direction direction;
    QVariant input;
    QVariant expected; // type and value must both match; an invalid QVariant is the absent value
};

// Fixes the type to qint64. A bare literal such as 55 would make an int QVariant, whose type id
// differs, and the table test would reject the row.
QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

// Both constants are copied into the table below during dynamic initialisation, which follows the
// order of definition within a source file, so they must stay above it.
const QVariant absent;
// A string that Qt could convert to the number 50. The rows demand that it is not: brightness
// gives 0.0 for it, not 0.5.
const QVariant text = QStringLiteral("50");

// Names the type along with the value, because a mismatch can lie in the type alone: without it,
// 100 as an integer and 100 as a double would read the same in a failure message.
std::string describe(const QVariant& value)
{
    if (!value.isValid()) {
        return "absent";
    }
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()), value.toString()).toStdString();
}

// Holds no state; it only ties the table's row type to the parameterised test.
class TransformerTest : public testing::TestWithParam<Case> {};

TEST_P(TransformerTest, ConvertsAsTheTableSays)
{
    const Case& c = GetParam();
    const ValueTransformer* transformer = ValueTransformerRegistry::transformer(QString::fromLatin1(c.name));
    // An assertion that ends the test here, since the next statement dereferences the pointer.
    ASSERT_NE(transformer, nullptr);
    const QVariant result = c.direction == Direction::Forward ? transformer->transformedValue(c.input)
                                                              : transformer->reverseTransformedValue(c.input);
    // The type needs a check of its own: QVariant equality converts between numeric types, so an
    // integer 0 equals 0.0 and the value check alone would accept the wrong type.
    EXPECT_EQ(result.typeId(), c.expected.typeId()) << describe(c.input) << " gave " << describe(result);
    EXPECT_EQ(result, c.expected) << describe(c.input) << " gave " << describe(result);
}

constexpr Direction F = Direction::Forward;
constexpr Direction R = Direction::Reverse;

const Case cases[] = {
    // Brightness: percent to fraction; back rounds to a floating value.
    {"ALDBrightnessValueTransformer", F, 0, 0.0},
    {"ALDBrightnessValueTransformer", F, 100, 1.0},
    {"ALDBrightnessValueTransformer", F, 50.0, 0.5},
    {"ALDBrightnessValueTransformer", F, 100.5, 0.0},
    {"ALDBrightnessValueTransformer", F, -1, 0.0},
    {"ALDBrightnessValueTransformer", F, text, 0.0},
    {"ALDBrightnessValueTransformer", F, true, 0.0},
    {"ALDBrightnessValueTransformer", F, absent, 0.0},
    {"ALDBrightnessValueTransformer", R, 0.555, 56.0},
    {"ALDBrightnessValueTransformer", R, 0.125, 13.0},
    {"ALDBrightnessValueTransformer", R, 1, 100.0},
    {"ALDBrightnessValueTransformer", R, 1.5, integer(0)},
    {"ALDBrightnessValueTransformer", R, absent, integer(0)},
    // Saturation: the same forward; back truncates to an integer.
    {"ALDSaturationValueTransformer", F, 50, 0.5},
    {"ALDSaturationValueTransformer", F, 101, 0.0},
    {"ALDSaturationValueTransformer", R, 0.555, integer(55)},
    {"ALDSaturationValueTransformer", R, 0.29, integer(29)},
    {"ALDSaturationValueTransformer", R, 0.2899999, integer(28)},
    {"ALDSaturationValueTransformer", R, 1, integer(100)},
    {"ALDSaturationValueTransformer", R, -0.1, integer(0)},
    {"ALDSaturationValueTransformer", R, absent, integer(0)},
    // Hue: 1 to 360 degrees; 0 is outside the lights' range.
    {"ALDHueValueTransformer", F, 0, 0.0},
    {"ALDHueValueTransformer", F, 1, 1.0 / 360.0},
    {"ALDHueValueTransformer", F, 180, 0.5},
    {"ALDHueValueTransformer", F, 360, 1.0},
    {"ALDHueValueTransformer", F, 360.5, 0.0},
    {"ALDHueValueTransformer", F, absent, 0.0},
    {"ALDHueValueTransformer", R, 0, 1.0},
    {"ALDHueValueTransformer", R, 0.001, 1.0},
    {"ALDHueValueTransformer", R, 0.5, 180.0},
    {"ALDHueValueTransformer", R, 1, 360.0},
    {"ALDHueValueTransformer", R, 2, 1.0},
    {"ALDHueValueTransformer", R, text, 1.0},
    // Colour temperature: mired 143 to 344 across the slider.
    {"ALDColorTemperatureValueTransformer", F, 143, 0.0},
    {"ALDColorTemperatureValueTransformer", F, 344, 1.0},
    {"ALDColorTemperatureValueTransformer", F, 243.5, 0.5},
    {"ALDColorTemperatureValueTransformer", F, 142, 0.0},
    {"ALDColorTemperatureValueTransformer", F, 345, 0.0},
    {"ALDColorTemperatureValueTransformer", R, 0, integer(143)},
    {"ALDColorTemperatureValueTransformer", R, 0.5, integer(243)},
    {"ALDColorTemperatureValueTransformer", R, 1, integer(344)},
    {"ALDColorTemperatureValueTransformer", R, -0.1, integer(0)},
    {"ALDColorTemperatureValueTransformer", R, absent, integer(0)},
    // Mired and kelvin: 1 000 000 / value both ways; other values pass through.
    {"ALDPMiredToKelvinValueTransformer", F, 200, integer(5000)},
    {"ALDPMiredToKelvinValueTransformer", R, 5000, integer(200)},
    {"ALDPMiredToKelvinValueTransformer", F, 143, integer(6993)},
    {"ALDPMiredToKelvinValueTransformer", F, 344, integer(2907)},
    {"ALDPMiredToKelvinValueTransformer", F, 153.9, integer(6536)},
    {"ALDPMiredToKelvinValueTransformer", F, -200, integer(-5000)},
    {"ALDPMiredToKelvinValueTransformer", F, text, text},
    {"ALDPMiredToKelvinValueTransformer", R, text, text},
    {"ALDPMiredToKelvinValueTransformer", F, absent, absent},
    // No reciprocal: zero, a fraction below one, values beyond the integer range.
    {"ALDPMiredToKelvinValueTransformer", F, 0, absent},
    {"ALDPMiredToKelvinValueTransformer", R, 0.5, absent},
    {"ALDPMiredToKelvinValueTransformer", F, 1e300, absent},
    {"ALDPMiredToKelvinValueTransformer", F, std::numeric_limits<double>::quiet_NaN(), absent},
    {"ALDPMiredToKelvinValueTransformer", F, std::numeric_limits<quint64>::max(), absent},
    // Rounded kelvin: multiples of 50, the range ends restored on the way back.
    {"ALDPRoundedMiredToKelvinValueTransformer", F, 143, integer(7000)},
    {"ALDPRoundedMiredToKelvinValueTransformer", F, 300, integer(3350)},
    {"ALDPRoundedMiredToKelvinValueTransformer", F, 344, integer(2900)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 7000, integer(143)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 7025, integer(143)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 7100, integer(141)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 2900, integer(344)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 2925, integer(339)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 24, absent},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, 25, integer(20000)},
    {"ALDPRoundedMiredToKelvinValueTransformer", R, std::numeric_limits<qint64>::max(), integer(0)},
    {"ALDPRoundedMiredToKelvinValueTransformer", F, text, text},
    // Duration: seconds to integer milliseconds; back gives seconds, 1.0 when out of range.
    {"ALDDurationValueTransformer", F, 1, integer(1000)},
    {"ALDDurationValueTransformer", F, 60, integer(60000)},
    {"ALDDurationValueTransformer", F, 2.5, integer(2500)},
    {"ALDDurationValueTransformer", F, 1.0005, integer(1000)},
    {"ALDDurationValueTransformer", F, 0.5, integer(1000)},
    {"ALDDurationValueTransformer", F, 0, integer(1000)},
    {"ALDDurationValueTransformer", F, 61, integer(60000)},
    {"ALDDurationValueTransformer", F, text, integer(60000)},
    {"ALDDurationValueTransformer", F, absent, integer(60000)},
    {"ALDDurationValueTransformer", R, integer(3000), 3.0},
    {"ALDDurationValueTransformer", R, 60000.0, 60.0},
    {"ALDDurationValueTransformer", R, 500, 1.0},
    {"ALDDurationValueTransformer", R, 61000, 1.0},
    {"ALDDurationValueTransformer", R, absent, 1.0},
    // Power-on behaviour: code 2 is the checkbox on.
    {"ALDPowerOnBehaviorValueTransformer", F, 2, integer(1)},
    {"ALDPowerOnBehaviorValueTransformer", F, 2.0, integer(1)},
    {"ALDPowerOnBehaviorValueTransformer", F, 2.5, integer(0)},
    {"ALDPowerOnBehaviorValueTransformer", F, 1, integer(0)},
    {"ALDPowerOnBehaviorValueTransformer", F, 0, integer(0)},
    {"ALDPowerOnBehaviorValueTransformer", F, absent, integer(0)},
    {"ALDPowerOnBehaviorValueTransformer", R, 1, integer(2)},
    {"ALDPowerOnBehaviorValueTransformer", R, 0, integer(1)},
    {"ALDPowerOnBehaviorValueTransformer", R, absent, integer(1)},
    {"ALDPowerOnBehaviorVisibilityTransformer", F, 2, false},
    {"ALDPowerOnBehaviorVisibilityTransformer", F, 1, true},
    {"ALDPowerOnBehaviorVisibilityTransformer", F, absent, true},
    // Hidden devices: enabled for a non-empty list of identifiers, and for anything unexpected.
    {"ALDHiddenDevicesValueTransformer", F, QStringList(), false},
    {"ALDHiddenDevicesValueTransformer", F, QStringList{QStringLiteral("A1")}, true},
    {"ALDHiddenDevicesValueTransformer", F, QVariantList{QStringLiteral("A1")}, true},
    {"ALDHiddenDevicesValueTransformer", F, QVariantList(), false},
    {"ALDHiddenDevicesValueTransformer", F, QVariantList{1}, true},
    {"ALDHiddenDevicesValueTransformer", F, absent, false},
    {"ALDHiddenDevicesValueTransformer", F, 3, true},
};

// Makes a separate test of each row, numbered by its position from zero, so a row inserted in the
// middle shifts the numbers of those after it in test output and filters.
INSTANTIATE_TEST_SUITE_P(Table, TransformerTest, testing::ValuesIn(cases));

// Compares pointers, not behaviour: two lookups of a name must return the same object, so callers
// may keep the pointer and compare it.
TEST(ValueTransformerRegistryTest, GivesOneSharedInstancePerNameAndNothingForOtherNames)
{
    const struct {
        const char* name;
        // The two entries with false are the ones that have forward rows only in the table above;
        // a reverse row for them would end the test process.
        bool reversible;
    } names[] = {
        {"ALDBrightnessValueTransformer", true},
        {"ALDSaturationValueTransformer", true},
        {"ALDHueValueTransformer", true},
        {"ALDColorTemperatureValueTransformer", true},
        {"ALDPMiredToKelvinValueTransformer", true},
        {"ALDPRoundedMiredToKelvinValueTransformer", true},
        {"ALDDurationValueTransformer", true},
        {"ALDPowerOnBehaviorValueTransformer", true},
        {"ALDPowerOnBehaviorVisibilityTransformer", false},
        {"ALDHiddenDevicesValueTransformer", false},
    };
    for (const auto& entry : names) {
        const ValueTransformer* first = ValueTransformerRegistry::transformer(QString::fromLatin1(entry.name));
        // Ends the whole test at the first unknown name, as the reversibility check below
        // dereferences the pointer.
        ASSERT_NE(first, nullptr) << entry.name;
        EXPECT_EQ(first, ValueTransformerRegistry::transformer(QString::fromLatin1(entry.name))) << entry.name;
        EXPECT_EQ(first->allowsReverseTransformation(), entry.reversible) << entry.name;
    }
    // Two names that differ by one word must not share an instance, since their results differ:
    // 143 mired gives 6993 through one and 7000 through the other.
    EXPECT_NE(ValueTransformerRegistry::transformer(QStringLiteral("ALDPMiredToKelvinValueTransformer")),
              ValueTransformerRegistry::transformer(QStringLiteral("ALDPRoundedMiredToKelvinValueTransformer")));
    // Names must match in full: dropping the prefix, or changing only the case as in the next
    // check, finds nothing and yields null.
    EXPECT_EQ(ValueTransformerRegistry::transformer(QStringLiteral("MiredToKelvinValueTransformer")), nullptr);
    EXPECT_EQ(ValueTransformerRegistry::transformer(QStringLiteral("aldhuevaluetransformer")), nullptr);
}

// Probes the edges of each accepted range. Brightness rejects 100.01, so its fraction counts,
// while temperature accepts 344.9 but not 345 and rejects 142.99: the results fit a check on the
// truncated number, 344 and 142 here. Values too large for an integer, such as 1e300 and infinity,
// must come out as invalid and not as some wrapped number.
TEST(ValueTransformerTest, ValidityTestsOfTheRemoteControlServer)
{
    using Validity = bool (*)(const QVariant&);
    const struct {
        const char* what;
        // A plain function pointer, so one loop can call the static check of four unrelated
        // classes.
        Validity isValid;
        QVariant value;
        bool expected;
    } cases[] = {
        {"brightness", &BrightnessValueTransformer::isValueValid, 100, true},
        {"brightness", &BrightnessValueTransformer::isValueValid, 0, true},
        {"brightness", &BrightnessValueTransformer::isValueValid, 100.01, false},
        {"brightness", &BrightnessValueTransformer::isValueValid, -0.5, false},
        {"brightness", &BrightnessValueTransformer::isValueValid, text, false},
        {"brightness", &BrightnessValueTransformer::isValueValid, true, false},
        {"saturation", &SaturationValueTransformer::isValueValid, 55.5, true},
        {"saturation", &SaturationValueTransformer::isValueValid, 101, false},
        {"hue", &HueValueTransformer::isValueValid, 0, false},
        {"hue", &HueValueTransformer::isValueValid, 1, true},
        {"hue", &HueValueTransformer::isValueValid, 360, true},
        {"hue", &HueValueTransformer::isValueValid, 360.1, false},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, 143, true},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, 344.9, true},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, 142.99, false},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, 345, false},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, 1e300, false},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, std::numeric_limits<double>::infinity(),
         false},
        {"temperature", &ColorTemperatureValueTransformer::isValueValid, QVariant(), false},
    };
    for (const auto& c : cases) {
        // The class label and the described value are the only way to tell which entry failed, as
        // all of them run inside a single test.
        EXPECT_EQ(c.isValid(c.value), c.expected) << c.what << " " << describe(c.value);
    }
}

// The helpers return an empty optional for input they do not accept, so a caller can tell a
// refused value from a genuine zero.
TEST(ValueTransformerTest, NumberTestsTellWholeFromFractionalValues)
{
    EXPECT_EQ(ValueTransformer::integerValue(2.0), 2);
    EXPECT_EQ(ValueTransformer::integerValue(2.5), std::nullopt);
    // The lowest qint64 is still a valid whole number; a range check must include it.
    EXPECT_EQ(ValueTransformer::integerValue(QVariant::fromValue(std::numeric_limits<qint64>::min())),
              std::numeric_limits<qint64>::min());
    // This is 2 to the power 63, one more than the largest qint64. That maximum has no exact
    // double and rounds up to this very value, so a check for "not greater than the maximum" done
    // in doubles would let it through to an overflowing conversion.
    EXPECT_EQ(ValueTransformer::integerValue(9223372036854775808.0), std::nullopt);
    // A plain cast to qint64 would turn this into -1.
    EXPECT_EQ(ValueTransformer::integerValue(QVariant::fromValue(std::numeric_limits<quint64>::max())), std::nullopt);
    EXPECT_EQ(ValueTransformer::integerValue(QStringLiteral("2")), std::nullopt);
    EXPECT_EQ(ValueTransformer::floatingValue(QVariant::fromValue(3)), 3.0);
    // A boolean is not taken as a number, although QVariant could convert it to 0.0.
    EXPECT_EQ(ValueTransformer::floatingValue(false), std::nullopt);
    // Truncation goes towards zero; rounding down would give -3.
    EXPECT_EQ(ValueTransformer::truncatedValue(-2.7), -2);
    // A QVariant that holds a null pointer is valid in Qt's terms, so testing isValid() alone
    // would miss this form of absence.
    EXPECT_TRUE(ValueTransformer::isAbsent(QVariant::fromValue(nullptr)));
}

TEST(ValueTransformerTest, ClassConstantsAndDurationUnits)
{
    // Thirty-six equal steps of about 9.97 degrees lead from 1 to 360.
    EXPECT_DOUBLE_EQ(HueValueTransformer::stepWidth, 359.0 / 36.0);
    EXPECT_EQ(BrightnessValueTransformer::minimumLEDBrightnessValue, 3.0);
    EXPECT_EQ(ColorTemperatureValueTransformer::stepWidth, 20);
    EXPECT_EQ(DurationValueTransformer::defaultDurationValue, 3.0);

    // The remainder below a millisecond is cut off, not rounded: 2999.9 becomes 2999.
    EXPECT_EQ(DurationValueTransformer::milliseconds(2.9999), 2999);
    // The static helper does not apply the limits of 1 to 60 seconds that the table shows for the
    // transformer, so negative durations keep their sign.
    EXPECT_EQ(DurationValueTransformer::milliseconds(-1.5), -1500);
    // Too large a duration stops at the greatest qint64, and NaN in the next check becomes 0, as
    // converting either directly is undefined in C++.
    EXPECT_EQ(DurationValueTransformer::milliseconds(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(DurationValueTransformer::milliseconds(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(DurationValueTransformer::milliseconds2TimeInterval(2500), 2.5);
}

// Guards against losing one percent to binary fractions. 0.29 times 100 comes out slightly below
// 29 in doubles, and plain truncation would return 28.
TEST(ValueTransformerTest, EveryWholeSaturationSurvivesTheTripThroughASlider)
{
    const SaturationValueTransformer transformer;
    for (int percent = 0; percent <= 100; ++percent) {
        const QVariant fraction = transformer.transformedValue(percent);
        EXPECT_EQ(transformer.reverseTransformedValue(fraction), QVariant::fromValue<qint64>(percent)) << percent;
    }
}

// The cases fit one rule: take the remainder by 50, subtract it, and add 50 if it is at least 25.
// In C++ the remainder has the sign of the dividend, so negative values move towards zero: -76
// leaves -26, which is below 25, and the result is -50, although -100 is nearer.
TEST(ValueTransformerTest, RoundingToFiftyFollowsTheSignOfTheRemainder)
{
    const struct {
        qint64 kelvin;
        qint64 expected;
    } cases[] = {{0, 0}, {24, 0}, {25, 50}, {6993, 7000}, {2907, 2900}, {-24, 0}, {-26, 0}, {-76, -50}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundedMiredToKelvinValueTransformer::roundedToFifty(c.kelvin), c.expected) << c.kelvin;
    }
}

// The statement runs in a child process, which must die with a message matching the given text;
// the test process itself goes on.
TEST(ValueTransformerDeathTest, ReverseOfAOneWayTransformerIsAProgrammingError)
{
    const ValueTransformer* transformer =
        ValueTransformerRegistry::transformer(QStringLiteral("ALDHiddenDevicesValueTransformer"));
    EXPECT_DEATH(transformer->reverseTransformedValue(QVariant()), "does not allow");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
