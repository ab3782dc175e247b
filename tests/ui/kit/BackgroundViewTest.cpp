/*
 * Checks which border lines a view draws and where they land, first as geometry and then as
 * painted pixels. The geometry tests pass a rectangle and a set of line colours and widths to the
 * static edgeLines(), so they need no widget. The painting test then reads single pixels of a 40
 * by 20 view, before and after its colours are taken away. In the geometry the top line has the
 * larger y, while in the images row 0 is the top.
 */
#include "ui/kit/BackgroundView.h"
#include "ui/kit/Appearance.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Edge = BackgroundView::Edge;

BackgroundView::Lines allLines(qreal bottomWidth = 1)
{
    BackgroundView::Lines lines;
    // An edge without a colour yields no line, so all get one here and the bottom width alone
    // decides whether three or four lines come back.
    for (std::optional<QColor>& colour : lines.colour) {
        colour = Qt::black;
    }
    lines.width[static_cast<int>(Edge::Bottom)] = bottomWidth;
    return lines;
}

TEST(BackgroundViewTest, LinesAreSnappedToPixelCentresAndSidesStopShortOfABottomLine)
{
    const QList<BackgroundView::EdgeLine> lines = BackgroundView::edgeLines(QRectF(10.3, 4.7, 100, 30), allLines());
    ASSERT_EQ(lines.size(), 4);
    // r = (10.5, 4.5, 100, 29): top at y 33.5, bottom at 4.5, right at x 109.5, left at 10.5.
    EXPECT_EQ(lines[0].edge, Edge::Top);
    // Horizontal lines overrun r by one unit at both ends: 10.5 - 1 = 9.5 and 10.5 + 100 + 1 =
    // 111.5.
    EXPECT_EQ(lines[0].line, QLineF(9.5, 33.5, 111.5, 33.5));
    EXPECT_EQ(lines[1].edge, Edge::Bottom);
    EXPECT_EQ(lines[1].line, QLineF(9.5, 4.5, 111.5, 4.5));
    EXPECT_EQ(lines[2].edge, Edge::Right);
    // With a bottom line present the sides are cut by half a unit at both ends: 33.5 - 0.5 = 33.0
    // and 4.5 + 0.5 = 5.0.
    EXPECT_EQ(lines[2].line, QLineF(109.5, 33.0, 109.5, 5.0));
    EXPECT_EQ(lines[3].edge, Edge::Left);
    EXPECT_EQ(lines[3].line, QLineF(10.5, 33.0, 10.5, 5.0));
}

TEST(BackgroundViewTest, WithoutABottomLineTheSidesRunTheFullHeight)
{
    const QList<BackgroundView::EdgeLine> lines = BackgroundView::edgeLines(QRectF(0, 0, 40, 20), allLines(0));
    ASSERT_EQ(lines.size(), 3);
    // Width 0 drops the bottom line from the list, so the right edge moves up to index 1 and keeps
    // its full run, 19.5 to 0.5.
    EXPECT_EQ(lines[1].line, QLineF(39.5, 19.5, 39.5, 0.5));
    EXPECT_EQ(lines[2].line, QLineF(0.5, 19.5, 0.5, 0.5));

    BackgroundView::Lines none;
    EXPECT_TRUE(BackgroundView::edgeLines(QRectF(0, 0, 40, 20), none).isEmpty());
}

TEST(BackgroundViewTest, DrawsItsBackgroundAndEdgesOrNothingWithoutColours)
{
    BackgroundView view;
    view.resize(40, 20);
    view.setBackgroundColor(QColor(Qt::white));
    for (const Edge edge : {Edge::Top, Edge::Bottom, Edge::Right, Edge::Left}) {
        view.setLineColor(edge, QColor(Qt::red));
    }
    QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::red)) << "top row";
    EXPECT_EQ(image.pixelColor(20, 19), QColor(Qt::red)) << "bottom row";
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::red)) << "left column";
    EXPECT_EQ(image.pixelColor(39, 10), QColor(Qt::red)) << "right column";

    view.setBackgroundColor(std::nullopt);
    view.setLineColor(Edge::Top, std::nullopt);
    view.setLineWidth(Edge::Bottom, 0);
    QPixmap canvas(view.size());
    canvas.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the canvas with the window's
    // own background, which grab() would do; pixels the view does not paint stay transparent.
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    image = canvas.toImage();
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(20, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(20, 19).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 19), QColor(Qt::red)) << "the left line now runs to the bottom";
}

// The default colours are the palette's as the view is drawn: the desktop turning light or dark reaches a view made
// before, and one made after.
TEST(BackgroundViewTest, DefaultsAreThePalettesColoursAndOnePixelLines)
{
    BackgroundView view;
    // One view takes both palettes in turn, so a default colour remembered from the first would
    // fail on the second.
    for (const QPalette& palette : {Appearance::lightPalette(), Appearance::darkPalette()}) {
        view.setPalette(palette);
        EXPECT_EQ(view.backgroundColor(), palette.color(QPalette::Active, QPalette::Base));
        for (const Edge edge : {Edge::Top, Edge::Bottom, Edge::Right, Edge::Left}) {
            EXPECT_EQ(view.lineColor(edge), palette.color(QPalette::Active, QPalette::Mid));
            EXPECT_EQ(view.lineWidth(edge), 1.0);
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
