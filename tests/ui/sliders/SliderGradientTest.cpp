/*
 * Checks how a gradient turns a location into a colour: mixed linearly between neighbouring stops,
 * held beyond the outermost ones, and invalid when there are no stops. Each test builds a gradient
 * from literal colours, asks for a few locations and compares through one helper that tolerates a
 * small error per channel.
 */
#include "ui/sliders/SliderGradient.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Both colours are converted to RGB first, so their spec does not matter. One 8-bit step is 1/255,
// about 0.0039: the tolerance lets rounding to 8 bits pass and a whole step fail.
void expectColor(const QColor& actual, const QColor& expected)
{
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    EXPECT_NEAR(a.redF(), e.redF(), 0.002);
    EXPECT_NEAR(a.greenF(), e.greenF(), 0.002);
    EXPECT_NEAR(a.blueF(), e.blueF(), 0.002);
    EXPECT_NEAR(a.alphaF(), e.alphaF(), 0.002);
}

TEST(SliderGradient, InterpolatesBetweenStopsAndHoldsTheEnds)
{
    const SliderGradient gradient({{Qt::black, 0.2}, {Qt::white, 0.6}, {Qt::red, 1.0}});
    struct Case {
        double location;
        QColor expected;
    };
    // 0.4 is halfway from 0.2 to 0.6, hence half grey; 0.8 is halfway from white to red; -1.0 and
    // 2.0 lie outside the stops.
    const Case cases[] = {
        {-1.0, Qt::black},
        {0.2, Qt::black},
        {0.4, QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {0.6, Qt::white},
        {0.8, QColor::fromRgbF(1.0f, 0.5f, 0.5f)},
        {2.0, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        expectColor(gradient.colorAt(c.location), c.expected);
    }
    EXPECT_FALSE(SliderGradient().colorAt(0.5).isValid());
}

TEST(SliderGradient, StopsGivenOutOfOrderAreUsedByLocation)
{
    const SliderGradient gradient({{Qt::white, 1.0}, {Qt::black, 0.0}});
    expectColor(gradient.colorAt(0.25), QColor::fromRgbF(0.25f, 0.25f, 0.25f));
}

TEST(SliderGradient, EvenlySpreadAndReversedMirrorTheColours)
{
    const SliderGradient gradient = SliderGradient::evenlySpread({Qt::red, Qt::green, Qt::blue});
    ASSERT_EQ(gradient.stops().size(), 3);
    EXPECT_DOUBLE_EQ(gradient.stops()[1].location, 0.5);
    const SliderGradient mirrored = gradient.reversed();
    // The mirrored colour at 0.3 must be the original's at 0.7.
    for (const double location : {0.0, 0.3, 0.5, 0.9}) {
        SCOPED_TRACE(location);
        expectColor(mirrored.colorAt(location), gradient.colorAt(1.0 - location));
    }
    expectColor(SliderGradient::evenlySpread({Qt::red}).colorAt(0.7), Qt::red);
}

TEST(SliderGradient, DisabledLookHalvesTheOpacity)
{
    const QColor faded = SliderGradient::disabled(QColor(10, 20, 30));
    EXPECT_EQ(faded.rgb(), QColor(10, 20, 30).rgb());
    EXPECT_NEAR(faded.alphaF(), 0.5, 0.01);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
