/*
 * Checks the colour helpers against tables of inputs and expected results: hex text in both
 * directions, colours made from light units, the test for white light, similarity and brightness
 * changes. Two local functions build the input colours from doubles, with hue in degrees. Several
 * tests compare hex text instead of QColor objects, because QColor equality also depends on the
 * colour model a colour is stored in.
 */
#include "foundation/colour/ColourHelpers.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

// QColor takes hue as a fraction of the circle, so 120 degrees becomes a third.
QColor hsv(double hueDegrees, double saturation, double brightness = 1.0)
{
    return QColor::fromHsvF(static_cast<float>(hueDegrees / 360.0), static_cast<float>(saturation),
                            static_cast<float>(brightness));
}

TEST(ColourHelpersTest, HexTextRoundsHalvesUpAndDropsAlpha)
{
    const struct {
        QColor colour;
        const char* expected;
    } cases[] = {
        {rgb(1.0, 0.5, 0.0), "#FF8000"},
        {ColourHelpers::velbrinBlue(), "#204CFE"},
        {QColor::fromRgb(1, 2, 3, 0), "#010203"},
        {rgb(0.0, 0.0, 0.0), "#000000"},
        {hsv(120, 1.0), "#00FF00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourHelpers::hexString(c.colour), QLatin1String(c.expected));
    }
}

TEST(ColourHelpersTest, ReadsExactlyHashAndSixHexDigits)
{
    const struct {
        const char* text;
        std::optional<QColor> expected;
    } cases[] = {
        {"#204CFE", ColourHelpers::velbrinBlue()},
        {"#204cfe", ColourHelpers::velbrinBlue()},
        {"#000000", QColor::fromRgb(0, 0, 0)},
        {"204CFE", std::nullopt},
        {"#204CF", std::nullopt},
        {"#204CFEA", std::nullopt},
        {"#20GGFE", std::nullopt},
        {"#+F0000", std::nullopt},
        {"#-10000", std::nullopt},
        {" #204CF", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> colour = ColourHelpers::fromHexString(QLatin1String(c.text));
        EXPECT_EQ(colour, c.expected) << c.text;
        if (colour) {
            EXPECT_EQ(colour->alpha(), 255) << c.text;
            // Reading accepts both letter cases while writing gives capitals, so the round trip is
            // compared in upper case.
            EXPECT_EQ(ColourHelpers::hexString(*colour), QLatin1String(c.text).toString().toUpper());
        }
    }
}

TEST(ColourHelpersTest, MakesColoursFromLightUnits)
{
    const struct {
        double hue;
        double saturation;
        double brightness;
        bool useBrightness;
        const char* expected;
    } cases[] = {
        {360, 100, 100, true, "#FF0000"},
        {0, 100, 100, true, "#FF0000"}, // below the lights' range: fraction 0, the same red
        {120, 100, 50, true, "#008000"},
        {120, 100, 10, false, "#00FF00"}, // full brightness whatever the brightness
        {240, 0, 100, true, "#FFFFFF"},
        {240, 150, 100, true, "#FFFFFF"}, // saturation out of range counts as 0
        {240, 100, 101, true, "#000000"}, // brightness out of range counts as 0
    };
    for (const auto& c : cases) {
        const std::optional<QColor> colour =
            ColourHelpers::fromVelbrinHsb(c.hue, c.saturation, c.brightness, c.useBrightness);
        ASSERT_TRUE(colour.has_value());
        EXPECT_EQ(ColourHelpers::hexString(*colour), QLatin1String(c.expected))
            << c.hue << " " << c.saturation << " " << c.brightness;
        EXPECT_EQ(colour->alphaF(), 1.0f);
    }
}

TEST(ColourHelpersTest, TellsWhiteLightColours)
{
    const struct {
        QColor colour;
        bool expected;
    } cases[] = {
        {hsv(40, 1.0), true},   {hsv(38, 1.0), true},    {hsv(42, 1.0), true},       {hsv(43, 1.0), false},
        {hsv(200, 1.0), true},  {hsv(203, 1.0), false},  {hsv(30, 1.0), false},      {hsv(30, 0.05), true},
        {hsv(30, 0.10), false}, {hsv(210, 0.05), true},  {hsv(213, 0.05), false},    {hsv(359.5, 0.05), true},
        {hsv(1, 0.05), true},   {hsv(1.5, 0.05), false}, {rgb(0.5, 0.5, 0.5), true},
    };
    for (const auto& c : cases) {
        // For a grey, Qt reports the hue as -1, so a failure there prints -360.
        EXPECT_EQ(ColourHelpers::isColorDisplayableAsTemperature(c.colour), c.expected)
            << c.colour.hsvHueF() * 360 << " " << c.colour.hsvSaturationF();
    }
}

TEST(ColourHelpersTest, SimilarWhenEachComponentIsLessThanAHundredthApart)
{
    const struct {
        QColor colour;
        std::optional<QColor> other;
        bool expected;
    } cases[] = {
        {rgb(0.5, 0.5, 0.5), rgb(0.5, 0.5, 0.5), true},
        {rgb(0.5, 0.5, 0.5), rgb(0.509, 0.5, 0.491), true},
        {rgb(0.5, 0.5, 0.5), rgb(0.51, 0.5, 0.5), false},
        {rgb(0.0, 0.0, 0.0), rgb(0.0, 0.0, 0.01), false},
        {rgb(0.2, 0.3, 0.4), rgb(0.2, 0.29, 0.4), false},
        {QColor::fromRgbF(0.2f, 0.3f, 0.4f, 1.0f), QColor::fromRgbF(0.2f, 0.3f, 0.4f, 0.0f), true},
        {hsv(0, 1.0), rgb(1.0, 0.0, 0.0), true},
        {rgb(0.5, 0.5, 0.5), std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourHelpers::isSimilarTo(c.colour, c.other), c.expected)
            << ColourHelpers::hexString(c.colour).toStdString();
    }
}

TEST(ColourHelpersTest, ChangesBrightnessOnlyAndCapsIt)
{
    const QColor colour = QColor::fromHsvF(0.25f, 0.5f, 0.8f, 0.5f);
    const struct {
        double brightness;
        float expected;
    } cases[] = {{0.3, 0.3f}, {1.5, 1.0f}, {-0.2, 0.0f}};
    for (const auto& c : cases) {
        // Hue and saturation must survive even at brightness 0. Going through RGB would lose them,
        // since black has neither.
        const QColor changed = ColourHelpers::colorWithBrightness(colour, c.brightness);
        // QColor holds 16-bit components.
        EXPECT_NEAR(changed.hsvHueF(), 0.25f, 1e-4);
        EXPECT_NEAR(changed.hsvSaturationF(), 0.5f, 1e-4);
        EXPECT_NEAR(changed.valueF(), c.expected, 1e-4);
        EXPECT_NEAR(changed.alphaF(), 0.5f, 1e-4);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
