/*
 * Checks the border lines computed for a rectangle as plain geometry, then renders one view on a
 * transparent ground and samples its middle and borders while the fill and line colours are set
 * and cleared.
 */
#include "ui/sceneparameters/SceneParametersTabView.h"
#include "tests/support/ui/TransparentRender.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(SceneParametersTabView, EdgeLinesOnTheHalfPixelGrid)
{
    // Half values are pixel centres: in a rectangle of 100 by 50 the last column is 99.5 and the
    // last row 49.5.
    const QList<QLineF> expected = {
        QLineF(0, 49.5, 100, 49.5),    // bottom, to the edges
        QLineF(0, 0.5, 100, 0.5),      // top
        QLineF(99.5, 49.0, 99.5, 1.0), // right, half a point short
        QLineF(0.5, 49.0, 0.5, 1.0),   // left
    };
    EXPECT_EQ(SceneParametersTabView::edgeLines(QRectF(0, 0, 100, 50)), expected);
    // Fractions are floored first; the lines stay inside the bounds.
    const QList<QLineF> fractional = SceneParametersTabView::edgeLines(QRectF(0.7, 0.2, 100.9, 50.4));
    EXPECT_EQ(fractional[2], expected[2]);
    EXPECT_EQ(fractional[0], QLineF(0.7, 49.5, 101.5, 49.5));
}

TEST(SceneParametersTabView, DrawsWhatIsSetAndNothingElse)
{
    SceneParametersTabView view;
    view.resize(100, 50);
    // Renders afresh on each call, so a sample shows the colours set just before it.
    const auto pixel = [&view](int x, int y) { return renderTransparent(view).pixelColor(x, y); };
    EXPECT_EQ(pixel(50, 25).alpha(), 0);
    EXPECT_EQ(pixel(50, 0).alpha(), 0);

    view.setBackgroundColor(QColor(0, 0, 255));
    EXPECT_TRUE(colorsClose(pixel(50, 25), QColor(0, 0, 255)));
    EXPECT_TRUE(colorsClose(pixel(50, 0), QColor(0, 0, 255)));

    view.setLineColor(QColor(255, 0, 0));
    EXPECT_TRUE(colorsClose(pixel(50, 25), QColor(0, 0, 255)));
    // One point on each side; 49 and 99 are the last row and column.
    for (const QPoint edge : {QPoint(50, 0), QPoint(50, 49), QPoint(0, 25), QPoint(99, 25)}) {
        EXPECT_TRUE(colorsClose(pixel(edge.x(), edge.y()), QColor(255, 0, 0))) << edge.x() << "," << edge.y();
    }

    // Clearing the fill must leave the lines.
    view.setBackgroundColor(std::nullopt);
    EXPECT_EQ(pixel(50, 25).alpha(), 0);
    EXPECT_TRUE(colorsClose(pixel(50, 0), QColor(255, 0, 0)));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
