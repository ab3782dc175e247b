/*
 * Checks the arithmetic that links colours to places in the picker's field, for the temperature
 * strip and for the hue and saturation field. Points count y upwards from the bottom, so
 * saturation 1 lies at the full height, and a marker sits half a pixel off the whole coordinate. A
 * temperature marker has y -1, which sets it apart from a marker in the RGB field.
 */
#include "ui/colorpicker/ColorPickerGeometry.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(ColorPickerGeometry, FieldLeavesAStripAtTheRight)
{
    // The strip takes 39 of the width: 239 - 39 = 200 is left, while 30 leaves nothing.
    EXPECT_EQ(ColorPickerGeometry::pickerRect({239, 80}), QRectF(0, 0, 200, 80));
    // A view narrower than the strip has an empty field.
    EXPECT_TRUE(ColorPickerGeometry::pickerRect({30, 80}).isEmpty());
}

TEST(ColorPickerGeometry, TemperatureMarkerPlacesCoolLeftAndWarmRight)
{
    struct Case {
        QColor color;
        double x;
    };
    const QSizeF field(200, 80);
    // White lies in the middle, and saturation 0.5 reaches either end: the warm 0.25 lands
    // halfway, 100 + 0.25 / 0.5 x 100 + 0.5 = 150.5.
    const Case cases[] = {
        {QColor::fromHsvF(200.0f / 360, 0.5f, 1), 0.5},
        {Qt::white, 100.5},
        {QColor::fromHsvF(40.0f / 360, 0.5f, 1), 200.5},
        {QColor::fromHsvF(40.0f / 360, 0.25f, 1), 150.5},
        // A colour more saturated than the strip's ends stops at the edge, where the marker still shows.
        {QColor::fromHsvF(40.0f / 360, 0.9f, 1), 200.5},
        {QColor::fromHsvF(240.0f / 360, 1.0f, 1), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const auto point = ColorPickerGeometry::temperatureMarkerPoint(c.color, field, false);
        ASSERT_TRUE(point.has_value());
        EXPECT_DOUBLE_EQ(point->x(), c.x);
        EXPECT_DOUBLE_EQ(point->y(), -1.0);
        // Right to left, the field and the marker are mirrored.
        const auto mirrored = ColorPickerGeometry::temperatureMarkerPoint(c.color, field, true);
        // The field place is mirrored before the half pixel is added, hence the + 1: for 150.5 the
        // place 150 becomes 50 and the marker 50.5.
        EXPECT_DOUBLE_EQ(mirrored->x(), 200 - c.x + 1);
    }
    EXPECT_FALSE(ColorPickerGeometry::temperatureMarkerPoint(Qt::white, {0, 80}, false).has_value());
}

TEST(ColorPickerGeometry, TemperatureMarkerAndFieldAgreeInBothDirections)
{
    // The colour under the marker of a picked colour is that colour again.
    const QSizeF field(200, 80);
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        const SliderGradient gradient = ColorPickerGeometry::temperatureGradient(rightToLeft);
        // Two places on each side of the middle, so the cool and the warm half are both checked.
        for (const double x : {10.0, 60.0, 150.0, 190.0}) {
            const QColor picked = gradient.colorAt(x / field.width());
            const auto point = ColorPickerGeometry::temperatureMarkerPoint(picked, field, rightToLeft);
            EXPECT_NEAR(point->x(), x, 2.0) << x;
        }
    }
}

TEST(ColorPickerGeometry, RgbColourAndMarkerAreInverse)
{
    const QSizeF field(200, 80);
    struct Case {
        QPointF point;
        QColor expected;
    };
    // Hue runs across the width and saturation up the height: x at 3/7 of 200 gives hue 3/7, and y
    // 40 of 80 gives saturation 0.5.
    const Case cases[] = {
        {{0, 80}, Qt::red},
        {{0, 0}, Qt::white},
        {{200.0 * 3 / 7, 80}, QColor::fromHsvF(3.0f / 7, 1, 1)},
        {{200.0 * 3 / 7, 40}, QColor::fromHsvF(3.0f / 7, 0.5f, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x());
        const QColor picked = ColorPickerGeometry::rgbColorAt(c.point, field);
        EXPECT_NEAR(picked.redF(), c.expected.redF(), 0.01);
        EXPECT_NEAR(picked.greenF(), c.expected.greenF(), 0.01);
        EXPECT_NEAR(picked.blueF(), c.expected.blueF(), 0.01);
    }
    const auto blue = ColorPickerGeometry::rgbMarkerPoint(QColor::fromHsvF(0.6f, 0.5f, 1), field);
    ASSERT_TRUE(blue.has_value());
    // Takes off the half pixel the marker adds, to get back to the point in the field.
    const QColor back = ColorPickerGeometry::rgbColorAt(*blue - QPointF(0.5, 0.5), field);
    EXPECT_NEAR(back.hsvHueF(), 0.6, 0.01);
    EXPECT_NEAR(back.hsvSaturationF(), 0.5, 0.01);
    // Red is found at the left edge, the first of the two places with its hue.
    EXPECT_DOUBLE_EQ(ColorPickerGeometry::rgbMarkerPoint(Qt::red, field)->x(), 0.5);
    EXPECT_FALSE(ColorPickerGeometry::rgbMarkerPoint(Qt::red, {0, 0}).has_value());
}

TEST(ColorPickerGeometry, MarkerPointsSitOnTheGridAndDragsStayInTheField)
{
    // Coordinates are rounded with halves away from zero, then moved by 0.5: 10.5 becomes 11 and
    // then 11.5, 2.4 becomes 2.5, and -0.5 becomes -1 and then -0.5.
    EXPECT_EQ(ColorPickerGeometry::markerPoint({10.5, 2.4}), QPointF(11.5, 2.5));
    EXPECT_EQ(ColorPickerGeometry::markerPoint({-0.5, 0}), QPointF(-0.5, 0.5));
    EXPECT_EQ(ColorPickerGeometry::clampedToField({-40, 300}, {200, 80}), QPointF(0, 80));
    EXPECT_EQ(ColorPickerGeometry::clampedToField({250, -3}, {200, 80}), QPointF(200, 0));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
