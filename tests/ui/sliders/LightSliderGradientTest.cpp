/*
 * Checks the colours that the slider cells give their tracks and knobs, sampled with colorAt and
 * knobColor instead of being painted. In these tests gradient(false) stands for the track, which
 * can be faded and mirrored, and gradient(true) for the look that stays at full strength when the
 * slider is disabled. The temperature gradients come from a cache shared by the whole process, so
 * the test that counts its entries compares with the count it started from.
 */
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/BrightnessSliderCell.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/ColorTemperatureSliderCell.h"
#include "ui/sliders/HueSlider.h"
#include "ui/sliders/SaturationSlider.h"
#include "ui/sliders/SaturationSliderCell.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Both colours are turned into RGB first, because QColor's == tells an HSV colour from an RGB one
// even when they look alike. The tolerance is a little less than one 8-bit step (1/255, about
// 0.0039).
void expectColor(const QColor& actual, const QColor& expected, double tolerance = 0.003)
{
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    EXPECT_NEAR(a.redF(), e.redF(), tolerance);
    EXPECT_NEAR(a.greenF(), e.greenF(), tolerance);
    EXPECT_NEAR(a.blueF(), e.blueF(), tolerance);
    EXPECT_NEAR(a.alphaF(), e.alphaF(), tolerance);
}

TEST(LightSliderGradient, BrightnessTrackRunsFromBlackToTheBaseColour)
{
    BrightnessSlider slider;
    const QColor base = QColor::fromHsvF(0.6f, 0.8f, 0.5f);
    slider.setBaseColor(base);
    // The base has a value of 0.5 but the track ends at 1.0: hue and saturation are taken from the
    // base, its brightness is not.
    const QColor bright = QColor::fromHsvF(0.6f, 0.8f, 1.0f);
    const SliderGradient track = slider.cell().gradient(false);
    expectColor(track.colorAt(0), Qt::black);
    expectColor(track.colorAt(1), bright);

    slider.setLayoutDirection(Qt::RightToLeft);
    const SliderGradient mirrored = slider.cell().gradient(false);
    expectColor(mirrored.colorAt(0), bright);
    expectColor(mirrored.colorAt(1), Qt::black);
}

TEST(LightSliderGradient, DisabledLookIsOnTheTrackOnly)
{
    BrightnessSlider slider;
    slider.setBaseColor(Qt::red);
    slider.setEnabled(false);
    EXPECT_NEAR(slider.cell().gradient(false).colorAt(1).alphaF(), 0.5, 0.01);
    expectColor(slider.cell().gradient(true).colorAt(1), Qt::red);
    expectColor(slider.cell().knobColor(1.0), Qt::red);
}

TEST(LightSliderGradient, BrightnessWithoutABaseColourUsesTheInitialGrey)
{
    BrightnessSlider slider;
    expectColor(slider.cell().gradient(true).colorAt(1), QColor::fromHsvF(0, 0, 1));
    // The invalid colour is kept as it is and reported as invalid, while the track falls back to
    // the initial grey, which at full value is white.
    slider.setBaseColor(QColor());
    EXPECT_FALSE(slider.baseColor().isValid());
    expectColor(slider.cell().gradient(true).colorAt(1), QColor::fromHsvF(0, 0, 1));
}

TEST(LightSliderGradient, KnobShowsTheColourOfItsValueInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        BrightnessSlider brightness;
        brightness.setBaseColor(Qt::white);
        brightness.setLayoutDirection(direction);
        // A quarter of white is a grey of 0.25. Reading the mirrored track at 0.25 without turning
        // the location round would give 0.75, so the right-to-left pass would fail.
        expectColor(brightness.cell().knobColor(0.25), QColor::fromRgbF(0.25f, 0.25f, 0.25f));

        ColorTemperatureSlider temperature;
        temperature.setLayoutDirection(direction);
        expectColor(temperature.cell().knobColor(0.0), QColor::fromRgbF(0.58f, 0.816f, 0.925f));
        expectColor(temperature.cell().knobColor(1.0), QColor::fromRgbF(1.0f, 0.694f, 0.396f));

        SaturationSlider saturation;
        saturation.setLayoutDirection(direction);
        // No base colour is set, so this also pins red as the colour the slider starts with.
        expectColor(saturation.cell().knobColor(1.0), Qt::red);
        expectColor(saturation.cell().knobColor(0.0), Qt::white);
    }
}

TEST(LightSliderGradient, SaturationKnobReadsTheValueItselfNotItsFraction)
{
    // The saturation knob's location is the value, not scaled by the range: on a 0…2 slider, 1 is already the end.
    SaturationSlider slider;
    // Scaled by the range, 1 would be read at 0.5, half way between white and red, and the check
    // would fail.
    slider.setRange(0, 2);
    expectColor(slider.cell().knobColor(1.0), Qt::red);
}

TEST(LightSliderGradient, HueTrackRunsOnceRoundTheCircle)
{
    HueSlider slider;
    const SliderGradient gradient = slider.cell().gradient(false);
    ASSERT_EQ(gradient.stops().size(), 11);
    expectColor(gradient.colorAt(0), Qt::red);
    expectColor(gradient.colorAt(0.5), Qt::cyan);
    expectColor(gradient.colorAt(1), Qt::red);
    // Never greyed.
    slider.setEnabled(false);
    // The brightness track drops to an alpha of 0.5 when disabled; this one stays opaque.
    EXPECT_DOUBLE_EQ(slider.cell().gradient(false).colorAt(0.5).alphaF(), 1.0);
}

TEST(LightSliderGradient, PickerHueGradientHasSevenStopsWithoutSixSevenths)
{
    const SliderGradient gradient = ColorTemperatureSliderCell::hueGradient();
    // An ASSERT, since the stops are indexed up to 6 below.
    ASSERT_EQ(gradient.stops().size(), 7);
    // Stops 0 to 5 lie at i/7 with a hue of the same fraction, for example 5/7 or about 0.714. The
    // next one jumps to 1, so the last stretch is 2/7 long, twice the others.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(gradient.stops()[i].location, i / 7.0);
        expectColor(gradient.stops()[i].color, QColor::fromHsvF(static_cast<float>(i / 7.0), 1, 1));
    }
    EXPECT_DOUBLE_EQ(gradient.stops()[6].location, 1.0);
    expectColor(gradient.stops()[6].color, Qt::red);
}

TEST(LightSliderGradient, TemperatureGradientsAreBuiltOncePerKey)
{
    // Other tests in the same process may have filled the cache already, so only the growth is
    // checked.
    const qsizetype before = ColorTemperatureSliderCell::cachedTemperatureGradientCount();
    // An unusual maximum gives keys no other test uses.
    ColorTemperatureSlider first;
    ColorTemperatureSlider second;
    first.setRange(0, 0.75);
    second.setRange(0, 0.75);
    first.cell().gradient(false);
    second.cell().gradient(false);
    // Two sliders with equal settings add one entry between them, so the key comes from the
    // settings and not from the slider.
    EXPECT_EQ(ColorTemperatureSliderCell::cachedTemperatureGradientCount(), before + 1);

    second.setEnabled(false);
    const SliderGradient disabled = second.cell().gradient(false);
    // Disabling makes a second key. The count is read before the calls below, which may add
    // entries of their own.
    EXPECT_EQ(ColorTemperatureSliderCell::cachedTemperatureGradientCount(), before + 2);
    // The cached gradient keeps the colours; the disabled track fades them, as the other sliders' tracks do.
    expectColor(ColorTemperatureSliderCell::temperatureGradient(0, false, false, 0.75).colorAt(0.3),
                first.cell().gradient(false).colorAt(0.3));
    expectColor(disabled.colorAt(0.3), SliderGradient::disabled(first.cell().gradient(false).colorAt(0.3)));
    // The second slider is still disabled here, yet matches the enabled one, as gradient(true) is
    // not faded.
    expectColor(second.cell().gradient(true).colorAt(0.3), first.cell().gradient(true).colorAt(0.3));
}

TEST(LightSliderGradient, TemperatureColoursOfSliderAndPicker)
{
    struct Case {
        bool pickerColors;
        double location;
        QColor expected;
    };
    // The slider colours run from a bluish to an orange tone with a near white at 0.3; the picker
    // colours have white in the middle, between hues of 200° (5/9) and 40° (1/9).
    const Case cases[] = {
        {false, 0.0, QColor::fromRgbF(0.58f, 0.816f, 0.925f)},
        {false, 0.3, QColor::fromRgbF(1.0f, 0.949f, 0.925f)},
        {false, 1.0, QColor::fromRgbF(1.0f, 0.694f, 0.396f)},
        {true, 0.0, QColor::fromHsvF(5.0f / 9, 0.5f, 1)},
        {true, 0.5, Qt::white},
        {true, 1.0, QColor::fromHsvF(1.0f / 9, 0.5f, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        expectColor(ColorTemperatureSliderCell::temperatureGradient(0, c.pickerColors, true, 1.0).colorAt(c.location),
                    c.expected);
        // Right to left mirrors it.
        expectColor(
            ColorTemperatureSliderCell::temperatureGradient(1, c.pickerColors, true, 1.0).colorAt(1.0 - c.location),
            c.expected);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
