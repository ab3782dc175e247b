/*
 * Paints favourites with the caller's QPainter: scene rings, colour discs, the circle of a free
 * slot and named images. FavoriteGeometry turns the caller's rectangle into ovals, arcs and shaded
 * colours, while NamedColors and NamedImages look up theme colours and pictures by name. drawScene
 * gathers a scene's colours, passes them to drawRing and adds the selection ring through
 * strokeOval, which discs and free slots use as well. Changes to the painter are made between save
 * and restore, so pens, brushes, hints and opacity set here do not leak into the caller's later
 * drawing.
 */
#include "ui/favorites/FavoritesDrawingHelper.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "ui/favorites/FavoriteGeometry.h"
#include "ui/favorites/SceneArtwork.h"
#include "ui/kit/NamedColors.h"
#include "ui/kit/NamedImages.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QString selectedFavoriteColorName = QStringLiteral("selectedFavoriteColor");
const QString emptyFavoriteCircleColorName = QStringLiteral("emptyFavoriteCircleColor");
const QString favoriteColorOutlineName = QStringLiteral("favoriteColorOutline");

// Arcs run in the flipped widget's angles (towards positive y, downwards); the painter counts the other way.
QPainterPath arcPath(const QRectF& rect, const FavoriteGeometry::Arc& arc)
{
    // Only the width sets the radius; the height just moves the centre. A 40 by 30 rectangle at
    // the origin has its centre at (20, 15) and radius 20, so the circle runs from (0, -5) to (40,
    // 35).
    const QPointF centre = rect.center();
    const double radius = rect.width() / 2.0;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius);
    QPainterPath path;
    // Start and span are both negated: an arc with start -90 and span 115 begins at the painter's
    // 90, the top, and sweeps -115, clockwise on screen. Moving there first keeps arcTo from
    // joining the arc to the path's origin with a straight line.
    path.arcMoveTo(circle, -arc.start);
    path.arcTo(circle, -arc.start, -arc.span);
    return path;
}

} // namespace

QList<QColor> FavoritesDrawingHelper::legacySceneColors(const LightScene& scene)
{
    QList<QColor> colours;
    for (const SceneElement* element : scene.scene()) {
        // An element that yields no colour is skipped, so the list can be shorter than the scene
        // and its indices need not match the steps. The fixed 100.0 stands in for brightness, so a
        // dim step still shows its hue.
        if (const auto colour = ColourHelpers::fromVelbrinHsb(element->hue(), element->saturation(), 100.0, false)) {
            colours.append(colour->toRgb());
        }
    }
    return colours;
}

void FavoritesDrawingHelper::strokeOval(QPainter& painter, const QRectF& oval, const QColor& colour, double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter may arrive with a brush set, which would fill the oval. The pen is centred on
    // the oval: a width of 3 covers 1.5 on either side of it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, lineWidth));
    painter.drawEllipse(oval);
    painter.restore();
}

void FavoritesDrawingHelper::drawScene(QPainter& painter, const LightScene& scene, const QRectF& rect, bool selected,
                                       bool highlighted, bool enabled, double lineWidth, SceneArtwork* artwork)
{
    // Stays empty for a script scene without artwork, or while the artwork has no colours to give.
    QList<QColor> colours;
    if (scene.isLegacyScene()) {
        colours = legacySceneColors(scene);
    } else if (artwork) {
        colours = artwork->colorsForScene(scene).value_or(QList<QColor>());
        // The icon goes down before the ring, so the arcs lie on top wherever the two meet. It is
        // drawn even if no colours were found.
        if (const std::optional<QImage> icon = artwork->iconForScene(scene)) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(FavoriteGeometry::sceneIcon(rect), *icon);
            painter.restore();
        }
    }

    drawRing(painter, colours, rect, highlighted, enabled, lineWidth);

    if (selected) {
        const QColor ring = NamedColors::color(selectedFavoriteColorName);
        // A name that gives no valid colour leaves the selection ring out. Pressing does not
        // change this ring; only the disabled state does.
        if (ring.isValid()) {
            strokeOval(painter, FavoriteGeometry::sceneSelection(rect),
                       enabled ? ring : FavoriteGeometry::disabledColor(ring), FavoriteGeometry::selectionLineWidth);
        }
    }
}

void FavoritesDrawingHelper::drawRing(QPainter& painter, const QList<QColor>& colours, const QRectF& rect,
                                      bool highlighted, bool enabled, double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QList<FavoriteGeometry::Arc> arcs = FavoriteGeometry::sceneArcs(colours.size());
    // The arcs set the loop's bounds but also index the colours, so sceneArcs must not return more
    // arcs than the count it was given.
    for (qsizetype i = 0; i < arcs.size(); ++i) {
        painter.setPen(QPen(FavoriteGeometry::arcColor(colours.at(i), highlighted, enabled), lineWidth));
        painter.drawPath(arcPath(rect, arcs.at(i)));
    }
    painter.restore();
}

QColor FavoritesDrawingHelper::emptyFavoriteColor(const QPalette& palette)
{
    return NamedColors::color(emptyFavoriteCircleColorName, palette);
}

void FavoritesDrawingHelper::drawEmptyFavorite(QPainter& painter, const QRectF& rect)
{
    const QColor colour = NamedColors::color(emptyFavoriteCircleColorName);
    if (colour.isValid()) {
        strokeOval(painter, FavoriteGeometry::emptyCircle(rect), colour, FavoriteGeometry::emptyCircleLineWidth);
    }
}

void FavoritesDrawingHelper::drawColorDisc(QPainter& painter, const QRectF& square, const QColor& colour, bool selected,
                                           bool highlighted, bool enabled, const QPalette& palette)
{
    // The order matters where shapes overlap: the fill comes first, then rim, outline and
    // selection ring, each stroked over what is already there.
    const FavoriteGeometry::ColorDisc disc = FavoriteGeometry::colorDisc(square);
    const FavoriteGeometry::DiscColors colours = FavoriteGeometry::discColors(colour, highlighted, enabled);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.fill);
    painter.drawEllipse(disc.fill);
    painter.restore();
    strokeOval(painter, disc.rim, colours.rim, FavoriteGeometry::rimLineWidth);
    const QColor outline = NamedColors::color(favoriteColorOutlineName, palette);
    if (outline.isValid()) {
        strokeOval(painter, disc.outline, enabled ? outline : FavoriteGeometry::disabledColor(outline),
                   FavoriteGeometry::outlineLineWidth);
    }
    if (selected) {
        const QColor ring = NamedColors::color(selectedFavoriteColorName);
        if (ring.isValid()) {
            strokeOval(painter, disc.selection, enabled ? ring : FavoriteGeometry::disabledColor(ring),
                       FavoriteGeometry::selectionLineWidth);
        }
    }
}

void FavoritesDrawingHelper::drawNamedImage(QPainter& painter, const QString& name, const QRectF& rect, double opacity,
                                            std::optional<QColor> tint)
{
    // Nothing is looked up for an empty rectangle.
    if (rect.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = NamedImages::pixmap(name, rect.size().toSize(), ratio, tint);
    if (pixmap.isNull()) {
        return;
    }
    painter.save();
    // Multiplies with the opacity already set instead of replacing it: 0.5 inside a painter at 0.5
    // gives 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is in the pixmap's own pixels and spans all of it, so a 24 by 24 pixmap
    // fills a 12 by 12 rectangle whole on a display of ratio 2.
    painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
    painter.restore();
}
