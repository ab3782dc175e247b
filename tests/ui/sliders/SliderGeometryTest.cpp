#include "ui/sliders/SliderGeometry.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(SliderGeometry, BarGrowsToAtLeastTenPointsAroundItsMiddle)
{
    struct Case {
        QRectF defaultBar;
        bool flipped;
        QRectF expected;
    };
    const Case cases[] = {
        {{2, 10, 100, 3}, true, {2, 6.5, 100, 10}},
        {{2, 10, 100, 6}, true, {2, 7, 100, 12}},
        {{2, 10, 100, 3}, false, {2, 9.5, 100, 10}},
        {{2, 10, 100, 6}, false, {2, 13, 100, 12}},
        // A default bar already tall enough keeps its top and doubles.
        {{0, 4, 50, 5}, true, {0, 1.5, 50, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultBar.height());
        expectRect(SliderGeometry::barRect(c.defaultBar, c.flipped), c.expected);
    }
}

TEST(SliderGeometry, KnobIsASquareInsideTheBandInsetByTwo)
{
    struct Case {
        const char* name;
        QRectF defaultKnob;
        QSizeF band;
        QRectF expected;
    };
    const Case cases[] = {
        // 20 x 21 in a control 16 high: a square of 16, then 12 after the inset.
        {"taller than the control", {10, 0, 20, 21}, {200, 16}, {14, 4, 12, 12}},
        {"fits", {10, 0, 20, 20}, {200, 21}, {12, 2, 16, 16}},
        // The right edge at W + 3 moves left by 3 before the inset.
        {"beyond the right edge", {183, 0, 20, 20}, {200, 21}, {182, 2, 16, 16}},
        {"beyond the left edge", {-5, 0, 20, 20}, {200, 21}, {2, 2, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(SliderGeometry::knobRect(c.defaultKnob, c.band), c.expected);
    }
}

TEST(SliderGeometry, MaxStopMarkSitsBelowTheBarAtItsFraction)
{
    const QRectF bar(2, 10, 200, 10);
    const auto mark = SliderGeometry::maxStopMark(bar, true, 0.6, 1.0);
    ASSERT_TRUE(mark.has_value());
    expectRect(mark->mark, {121.5, 22, 1, 10});
    expectRect(mark->label, {91.5, 33, 61, 11});

    // Not flipped, the mark goes the other way (below in a y-up space).
    const auto up = SliderGeometry::maxStopMark(bar, false, 0.6, 1.0);
    ASSERT_TRUE(up.has_value());
    expectRect(up->mark, {121.5, -2, 1, 10});
    expectRect(up->label, {91.5, -13, 61, 11});

    for (const double none : {0.0, -1.0}) {
        EXPECT_FALSE(SliderGeometry::maxStopMark(bar, true, none, 1.0).has_value()) << none;
    }
}

TEST(SliderGeometry, DefaultKnobFollowsTheFractionAndMirrorsRightToLeft)
{
    const QSizeF band(220, 21);
    for (const double fraction : {0.0, 0.25, 1.0}) {
        SCOPED_TRACE(fraction);
        const QRectF left = SliderGeometry::defaultKnobRect(band, fraction, false);
        const QRectF right = SliderGeometry::defaultKnobRect(band, fraction, true);
        EXPECT_DOUBLE_EQ(left.x(), fraction * 200);
        EXPECT_DOUBLE_EQ(right.x(), (1 - fraction) * 200);
        EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(left.center().x(), band, false), fraction);
        EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(right.center().x(), band, true), fraction);
    }
    // Beyond the ends the fraction stops at 0 and 1; a control too narrow for a knob gives 0.
    EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(-50, band, false), 0.0);
    EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(500, band, false), 1.0);
    EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(5, QSizeF(10, 21), false), 0.0);
}

TEST(SliderGeometry, TrackKeepsToABandAtTheTopOfATallControl)
{
    EXPECT_EQ(SliderGeometry::trackBand({200, 45}), QSizeF(200, 21));
    EXPECT_EQ(SliderGeometry::trackBand({200, 16}), QSizeF(200, 16));
    // The default bar gives a track centred in the band.
    const QRectF track = SliderGeometry::barRect(SliderGeometry::defaultBarRect({200, 21}), true);
    EXPECT_DOUBLE_EQ(track.center().y(), 10.5);
    EXPECT_DOUBLE_EQ(track.height(), 10);
}

TEST(SliderGeometry, ClampedIntoMovesARectangleInsideTheBounds)
{
    struct Case {
        QRectF rect;
        QRectF expected;
    };
    const QRectF bounds(0, 0, 100, 21);
    const Case cases[] = {
        {{10, 5, 20, 10}, {10, 5, 20, 10}},
        {{90, 15, 20, 10}, {80, 11, 20, 10}},
        {{-5, -30, 20, 10}, {0, 0, 20, 10}},
        {{10, 5, 150, 30}, {0, 0, 100, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.x());
        expectRect(SliderGeometry::clampedInto(c.rect, bounds), c.expected);
    }
}

// A label 40 x 20 beside a 12-point knob, level with it, 4 points away, on a slider 200 wide.
TEST(SliderGeometry, ValueLabelBesideTheKnobTakesTheSideWithRoom)
{
    struct Case {
        const char* where;
        double knobX;
        double expectedX;
    };
    const Case cases[] = {
        {"room on both sides: right", 100, 100 + 12 + 4},
        {"at the right end: left", 180, 180 - 4 - 40},
        {"at the left end: right", 2, 2 + 12 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QRectF knob(c.knobX, 5, 12, 12);
        expectRect(SliderGeometry::labelBesideKnob(knob, {40, 20}, 200), {c.expectedX, 1, 40, 20});
    }
    // No side holds it: the side with more room.
    expectRect(SliderGeometry::labelBesideKnob(QRectF(30, 5, 12, 12), {40, 20}, 60), {30 - 4 - 40, 1, 40, 20});
    expectRect(SliderGeometry::labelBesideKnob(QRectF(10, 5, 12, 12), {40, 20}, 60), {10 + 12 + 4, 1, 40, 20});
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
