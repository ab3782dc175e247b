#include "ui/favorites/FavoritesScrollView.h"
#include "tests/support/ui/TransparentRender.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(FavoritesScrollView, InsetsCentreAThirtyTwoPointBand)
{
    using Insets = FavoritesScrollView::Insets;
    EXPECT_EQ(FavoritesScrollView::contentInsets(52), (Insets{10, 20, 10, 20}));
    EXPECT_EQ(FavoritesScrollView::contentInsets(32), (Insets{0, 20, 0, 20}));
    EXPECT_DOUBLE_EQ(FavoritesScrollView::pillRadius(QRectF(0, 0, 300, 52)), 26.0);
}

TEST(FavoritesScrollView, ContentSitsInTheBandAndThePillIsPainted)
{
    FavoritesScrollView view;
    view.resize(200, 52);
    view.show();
    EXPECT_EQ(view.viewport()->geometry(), QRect(20, 10, 160, 32));
    const QImage image = renderTransparent(view);
    EXPECT_GT(image.pixelColor(100, 2).alpha(), 0); // pill above the band
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);   // rounded corner

    view.setDrawsOvalBackground(false);
    EXPECT_EQ(view.viewport()->geometry(), QRect(0, 0, 200, 52));
    EXPECT_EQ(renderTransparent(view).pixelColor(100, 2).alpha(), 0);
}

// Shows the view, 200 points wide, with a row of favourites of the width as the colour strip hosts its row.
QWidget& showRow(FavoritesScrollView& view, int rowWidth)
{
    view.resize(200, 52);
    auto* row = new QWidget();
    row->resize(rowWidth, 32);
    view.setFavoritesView(row);
    view.show();
    return *row;
}

TEST(FavoritesScrollView, ThePillShowsThroughTheFavourites)
{
    FavoritesScrollView view;
    showRow(view, 160);
    // Faint, as the pill is, not the opaque window colour of a scroll area's content.
    const QColor underTheFavourites = renderTransparent(view).pixelColor(100, 26);
    EXPECT_GT(underTheFavourites.alpha(), 0);
    EXPECT_LT(underTheFavourites.alpha(), 128);
}

TEST(FavoritesScrollView, NeverScrollsByWheelNorShowsScrollers)
{
    FavoritesScrollView view;
    const QWidget& content = showRow(view, 1000);
    EXPECT_FALSE(view.hasHorizontalScroller());
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    QWheelEvent wheel(QPointF(50, 20), view.mapToGlobal(QPointF(50, 20)), QPoint(), QPoint(-120, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    // The host still scrolls it.
    view.horizontalScrollBar()->setValue(100);
    EXPECT_EQ(content.x(), -100);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
