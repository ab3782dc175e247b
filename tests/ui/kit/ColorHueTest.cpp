/*
 * Checks the hue of a colour both in degrees and as a fraction of the full circle, running one
 * parameterised test over a table of named cases.
 */
#include "ui/kit/ColorHue.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct HueCase {
    const char* name;
    QColor colour;
    double degrees;
};

class ColorHueTest : public ::testing::TestWithParam<HueCase> {};

TEST_P(ColorHueTest, GivesTheHueWithAchromaticColoursAtZero)
{
    const HueCase& hue = GetParam();
    EXPECT_NEAR(ColorHue::degrees(hue.colour), hue.degrees, 0.01) << hue.name;
    // The same hue on a scale of 0 to 1: blue's 240 degrees become 240 / 360 = 0.6667.
    EXPECT_NEAR(ColorHue::fraction(hue.colour), hue.degrees / 360, 0.0001) << hue.name;
}

// Magenta-red guards the wrap below zero: 60 * (0 - 1) / 255 is about -0.24, which has to come out
// as 359.76. The HSV grey carries a hue of 0.5 but no saturation, so returning the stored hue
// would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorHueTest,
    ::testing::Values(HueCase{"red", QColor(255, 0, 0), 0}, HueCase{"green", QColor(0, 255, 0), 120},
                      HueCase{"blue", QColor(0, 0, 255), 240}, HueCase{"magenta-red", QColor(255, 0, 1), 359.76},
                      HueCase{"white", QColor(255, 255, 255), 0}, HueCase{"grey", QColor(128, 128, 128), 0},
                      HueCase{"black", QColor(0, 0, 0), 0},
                      HueCase{"grey made from an HSV hue", QColor::fromHsvF(0.5f, 0, 0.5f), 0},
                      HueCase{"HSL cyan", QColor::fromHslF(0.5f, 1, 0.5f), 180}, HueCase{"no colour", QColor(), 0}));

} // namespace LUMIDOCK_UNITY_ID
} // namespace
