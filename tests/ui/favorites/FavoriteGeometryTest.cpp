/*
 * Checks the rectangles, arcs and colours from which a favourite button is drawn, by calling the
 * functions directly with fixed numbers, without any widget. Rectangles are compared exactly,
 * while disc colours may differ by a rounding step. The scene checks build on each other: the ring
 * comes from the bounds, and the selection and icon come from the ring.
 */
#include "ui/favorites/FavoriteGeometry.h"
#include "tests/support/ui/TransparentRender.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct SquareCase {
    QRectF bounds;
    QRectF square;
};

// The side is the shorter of width and height, and what is left over goes before the square: 40 by
// 32 gives side 32 at x = 40 - 32 = 8. Bounds of width 0 give a square of side 0 at the far y, 20.
TEST(FavoriteGeometry, SquareSitsInTheCornerOfLargestXAndY)
{
    const SquareCase cases[] = {
        {{0, 0, 40, 32}, {8, 0, 32, 32}}, // wide: right-aligned, not centred
        {{0, 0, 32, 40}, {0, 8, 32, 32}}, // tall: at the largest y
        {{5, 7, 32, 32}, {5, 7, 32, 32}}, // square: the bounds
        {{0, 0, 0, 20}, {0, 20, 0, 0}},   // empty
    };
    for (const SquareCase& c : cases) {
        EXPECT_EQ(FavoriteGeometry::favoriteSquare(c.bounds), c.square) << c.bounds.width() << "x" << c.bounds.height();
    }
}

TEST(FavoriteGeometry, DeleteBadgeIsTheTopRightTwelvePointSquare)
{
    const QRectF bounds(10, 20, 40, 32);
    // The right edge is 10 + 40 = 50, so x is 50 - 12 = 38. The flag picks the vertical end: y =
    // 20 with true, 20 + 32 - 12 = 40 with false.
    EXPECT_EQ(FavoriteGeometry::deleteBadge(bounds, true), QRectF(38, 20, 12, 12));
    EXPECT_EQ(FavoriteGeometry::deleteBadge(bounds, false), QRectF(38, 40, 12, 12));
    EXPECT_EQ(FavoriteGeometry::deleteBadge(QRectF(0, 0, 8, 20)), QRectF(0, 0, 8, 12)); // kept inside
    EXPECT_TRUE(FavoriteGeometry::deleteBadge(QRectF(0, 0, 0, 0)).isNull());
    // An empty badge must not take a click, not even at its own corner.
    EXPECT_FALSE(FavoriteGeometry::deleteBadge(QRectF(0, 0, 0, 0)).contains(QPointF(0, 0)));
}

TEST(FavoriteGeometry, ColourDiscOfAThirtyTwoPointSquare)
{
    const FavoriteGeometry::ColorDisc disc = FavoriteGeometry::colorDisc(QRectF(0, 0, 32, 32));
    EXPECT_EQ(disc.fill, QRectF(4, 4, 24, 24));
    EXPECT_EQ(disc.rim, QRectF(5, 5, 22, 22));
    EXPECT_EQ(disc.selection, QRectF(2, 2, 28, 28));
    // The rim's 3-point line reaches past the fill's edge on both sides of diameter 22.
    EXPECT_GT(disc.rim.width() / 2 + FavoriteGeometry::rimLineWidth / 2, disc.fill.width() / 2);
}

TEST(FavoriteGeometry, SceneRingAndItsSelectionAndIcon)
{
    const QRectF ring = FavoriteGeometry::sceneRing(QRectF(0, 0, 32, 32));
    EXPECT_EQ(ring, QRectF(6, 6, 20, 20));
    // Selection and icon are measured from the ring, not the bounds: 4 outwards gives 28, 6
    // inwards gives 8.
    EXPECT_EQ(FavoriteGeometry::sceneSelection(ring), QRectF(2, 2, 28, 28));
    EXPECT_EQ(FavoriteGeometry::sceneIcon(ring), QRectF(12, 12, 8, 8));
    EXPECT_EQ(FavoriteGeometry::emptyCircle(QRectF(0, 0, 32, 32)), QRectF(4, 4, 24, 24));
}

TEST(FavoriteGeometry, SceneArcsShareTheCircleWithFiveDegreeGaps)
{
    using Arc = FavoriteGeometry::Arc;
    EXPECT_TRUE(FavoriteGeometry::sceneArcs(0).isEmpty());
    EXPECT_EQ(FavoriteGeometry::sceneArcs(1), QList<Arc>({{-90, 355}}));
    EXPECT_EQ(FavoriteGeometry::sceneArcs(4), QList<Arc>({{-90, 85}, {0, 85}, {90, 85}, {180, 85}}));
    const QList<Arc> three = FavoriteGeometry::sceneArcs(3);
    ASSERT_EQ(three.size(), 3);
    // Three scenes step by 360 / 3 = 120 degrees from -90, so the arcs start at -90, 30 and 150,
    // spanning 115 each. The last ends at 150 + 115 + 5 = 270, which is -90 again.
    EXPECT_DOUBLE_EQ(three[1].start, 30.0);
    EXPECT_DOUBLE_EQ(three[2].start + three[2].span + FavoriteGeometry::sceneArcGap, 270.0);
}

TEST(FavoriteGeometry, DiscColoursByState)
{
    const QColor colour = QColor::fromHsvF(0.0f, 1.0f, 0.5f); // a dark red: its rim is the full-brightness red
    const QColor red(255, 0, 0);
    const QColor darkRed = colour.toRgb();
    const auto faded = [](QColor c) {
        c.setAlphaF(0.5f);
        return c;
    };
    struct Case {
        bool highlighted;
        bool enabled;
        QColor fill;
        QColor rim;
    };
    const Case cases[] = {
        {false, true, darkRed, red},
        {true, true, QColor::fromRgbF(darkRed.redF() * 0.8f, 0, 0), QColor::fromRgbF(0.8f, 0, 0)},
        {false, false, faded(darkRed), faded(red)},
        // Pressed wins over disabled: the button's disabled pressed disc is darkened at full opacity.
        {true, false, QColor::fromRgbF(darkRed.redF() * 0.8f, 0, 0), QColor::fromRgbF(0.8f, 0, 0)},
    };
    for (const Case& c : cases) {
        const FavoriteGeometry::DiscColors colours = FavoriteGeometry::discColors(colour, c.highlighted, c.enabled);
        EXPECT_TRUE(colorsClose(colours.fill, c.fill, 1)) << c.highlighted << c.enabled;
        EXPECT_TRUE(colorsClose(colours.rim, c.rim, 1)) << c.highlighted << c.enabled;
    }
}

TEST(FavoriteGeometry, ShadowBlendsBlackAndKeepsAlpha)
{
    QColor translucent(100, 200, 50, 128);
    const QColor dark = FavoriteGeometry::shadowed(translucent);
    // A fifth of black leaves 80 % of each channel: 100, 200, 50 become 80, 160, 40.
    EXPECT_EQ(dark.red(), 80);
    EXPECT_EQ(dark.green(), 160);
    EXPECT_EQ(dark.blue(), 40);
    EXPECT_EQ(dark.alpha(), 128);
    EXPECT_EQ(FavoriteGeometry::arcColor(translucent, false, true).rgba(), translucent.rgba());
    // The alpha is 128 here too; multiplying it by a half would have given 64.
    EXPECT_EQ(FavoriteGeometry::arcColor(translucent, false, false).alpha(), 128);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
