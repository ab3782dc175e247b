/*
 * Works out the rectangles, arc angles and colours a favourite is drawn with, and draws nothing
 * itself. The shapes build on one another: a control's bounds give a square, the square gives the
 * disc, the empty circle or the scene ring, and the ring gives its selection and icon. The state
 * colours are darkened for a press or else faded when disabled.
 */
#include "ui/favorites/FavoriteGeometry.h"

#include "foundation/colour/ColourHelpers.h"

#include <algorithm>

namespace {

// Insets are taken from each side: a 32 wide square gives a fill of 24, a rim of 22, an outline of
// 26 and a selection of 28.
constexpr double discFillInset = 4.0;
constexpr double discRimInset = 5.0;
// Just outside the rim, whose outer edge lies at 3.5.
constexpr double discOutlineInset = 3.0;
constexpr double discSelectionInset = 2.0;
constexpr double sceneSelectionOutset = 4.0;
constexpr double emptyCircleInset = 4.0;
constexpr double disabledOpacity = 0.5;

QRectF inset(const QRectF& rect, double by)
{
    return rect.adjusted(by, by, -by, -by);
}

} // namespace

QRectF FavoriteGeometry::favoriteSquare(const QRectF& bounds)
{
    // The square keeps to the right and bottom edges: bounds of 40 by 32 at the origin give side
    // 32 at x 8, y 0.
    const double side = std::min(bounds.width(), bounds.height());
    return {bounds.x() + bounds.width() - side, bounds.y() + bounds.height() - side, side, side};
}

QRectF FavoriteGeometry::deleteBadge(const QRectF& bounds, bool flipped)
{
    if (bounds.isEmpty()) {
        return {};
    }
    const double y = flipped ? bounds.top() : bounds.bottom() - deleteBadgeSide;
    // A control narrower or lower than the badge keeps it inside its bounds.
    return QRectF(bounds.right() - deleteBadgeSide, y, deleteBadgeSide, deleteBadgeSide).intersected(bounds);
}

FavoriteGeometry::ColorDisc FavoriteGeometry::colorDisc(const QRectF& square)
{
    return {inset(square, discFillInset), inset(square, discRimInset), inset(square, discOutlineInset),
            inset(square, discSelectionInset)};
}

QRectF FavoriteGeometry::sceneRing(const QRectF& square)
{
    return inset(square, sceneRingInset);
}

QRectF FavoriteGeometry::sceneSelection(const QRectF& ring)
{
    return inset(ring, -sceneSelectionOutset);
}

QRectF FavoriteGeometry::sceneIcon(const QRectF& ring)
{
    return inset(ring, sceneRingInset);
}

QRectF FavoriteGeometry::emptyCircle(const QRectF& square)
{
    return inset(square, emptyCircleInset);
}

QList<FavoriteGeometry::Arc> FavoriteGeometry::sceneArcs(qsizetype colourCount)
{
    QList<Arc> arcs;
    if (colourCount <= 0) {
        return arcs;
    }
    // Four colours give a sweep of 90 and starts at -90, 0, 90 and 180. The gap is cut from each
    // arc's length, so the starts stay evenly spaced.
    const double sweep = 360.0 / static_cast<double>(colourCount);
    arcs.reserve(colourCount);
    for (qsizetype i = 0; i < colourCount; ++i) {
        arcs.append({-90.0 + static_cast<double>(i) * sweep, sweep - sceneArcGap});
    }
    return arcs;
}

QColor FavoriteGeometry::shadowed(const QColor& colour, double level)
{
    const QColor rgb = colour.toRgb();
    const double keep = 1.0 - level;
    return QColor::fromRgbF(static_cast<float>(rgb.redF() * keep), static_cast<float>(rgb.greenF() * keep),
                            static_cast<float>(rgb.blueF() * keep), rgb.alphaF());
}

QColor FavoriteGeometry::disabledColor(const QColor& colour)
{
    QColor faded = colour.toRgb();
    // Replaces the alpha instead of scaling it, so fading a colour twice gives the same result as
    // fading it once.
    faded.setAlphaF(static_cast<float>(disabledOpacity));
    return faded;
}

FavoriteGeometry::DiscColors FavoriteGeometry::discColors(const QColor& colour, bool highlighted, bool enabled)
{
    const QColor rgb = colour.toRgb();
    const QColor bright = ColourHelpers::colorWithBrightness(rgb, 1.0).toRgb();
    // Tested before enabled, so the pressed look wins. shadowed() keeps the alpha, so a colour
    // that was faded beforehand stays faded.
    if (highlighted) {
        return {shadowed(rgb), shadowed(bright)};
    }
    if (enabled) {
        return {rgb, bright};
    }
    return {disabledColor(rgb), disabledColor(bright)};
}

QColor FavoriteGeometry::arcColor(const QColor& colour, bool highlighted, bool enabled)
{
    const QColor rgb = colour.toRgb();
    if (highlighted) {
        return shadowed(rgb);
    }
    return enabled ? rgb : disabledColor(rgb);
}
