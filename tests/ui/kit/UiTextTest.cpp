/*
 * Pins the exact text that UiText::number and UiText::percent give for tables of inputs, with the
 * edge cases of rounding, sign and range among them. Each table row becomes one run of a
 * parameterised test. The number test changes the application's default locale while it runs and
 * sets the C locale afterwards.
 */
#include "ui/kit/UiText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct NumberCase {
    double value;
    int decimals;
    const char* text;
};

class UiTextNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(UiTextNumberTest, FormatsTheSameInEveryLocale)
{
    const NumberCase& number = GetParam();
    // A locale with a decimal comma and group separators must not change what the controls show.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // EXPECT goes on after a mismatch, so the default locale is still reset on the next line.
    EXPECT_EQ(UiText::number(number.value, number.decimals), QString::fromLatin1(number.text));
    QLocale::setDefault(QLocale::c());
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A result of zero drops its minus
// sign, as with -0.004 at two decimals. Decimals are held between 0 and 6, so -2 acts as 0 and 9
// as 6, and values that are not finite show as zero.
INSTANTIATE_TEST_SUITE_P(Cases, UiTextNumberTest,
                         ::testing::Values(NumberCase{0, 0, "0"}, NumberCase{2.5, 0, "3"}, NumberCase{-2.5, 0, "-3"},
                                           NumberCase{1.25, 1, "1.3"}, NumberCase{12345.678, 2, "12345.68"},
                                           NumberCase{-0.004, 2, "0.00"}, NumberCase{-0.4, 0, "0"},
                                           NumberCase{7, 3, "7.000"}, NumberCase{1.5, -2, "2"},
                                           NumberCase{1.23456789, 9, "1.234568"},
                                           NumberCase{std::numeric_limits<double>::quiet_NaN(), 1, "0.0"},
                                           NumberCase{std::numeric_limits<double>::infinity(), 0, "0"}));

struct PercentCase {
    double fraction;
    const char* text;
};

class UiTextPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(UiTextPercentTest, ShowsWholePercentages)
{
    EXPECT_EQ(UiText::percent(GetParam().fraction), QString::fromLatin1(GetParam().text));
}

// Rounding comes after scaling to a percentage: 0.005 is 0.5 and shows 1%, 0.289999 is 28.9999 and
// shows 29%. Fractions above 1 are not capped.
INSTANTIATE_TEST_SUITE_P(Cases, UiTextPercentTest,
                         ::testing::Values(PercentCase{0, "0%"}, PercentCase{0.5, "50%"}, PercentCase{1, "100%"},
                                           PercentCase{0.004, "0%"}, PercentCase{0.005, "1%"},
                                           PercentCase{-0.001, "0%"}, PercentCase{1.2, "120%"},
                                           PercentCase{0.289999, "29%"}));

} // namespace LUMIDOCK_UNITY_ID
} // namespace
