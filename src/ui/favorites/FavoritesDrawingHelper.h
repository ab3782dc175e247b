#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QRectF>

#include <optional>

class LightScene;
class QPainter;
class SceneArtwork;

// Draws a favourite scene as a ring of coloured arcs and a free slot as a thin circle, the same way in every
// favourite control and in the scene list's images. Holds no state: nothing is cached between redraws.
class FavoritesDrawingHelper final {
public:
    FavoritesDrawingHelper() = delete;

    // The ring's centre line follows the rectangle's centre and half its width. A classic scene shows one colour a
    // step (its hue and saturation at full brightness); a script scene shows what the artwork gives, over the
    // script's icon. Without artwork a script scene shows nothing but its selection ring.
    static void drawScene(QPainter& painter, const LightScene& scene, const QRectF& rect, bool selected,
                          bool highlighted, bool enabled, double lineWidth, SceneArtwork* artwork);
    // The ring alone: one arc a colour around the rectangle's centre, at half its width, from the top clockwise.
    static void drawRing(QPainter& painter, const QList<QColor>& colours, const QRectF& rect, bool highlighted,
                         bool enabled, double lineWidth);
    static void drawEmptyFavorite(QPainter& painter, const QRectF& rect);
    // The grey of a free slot's circle on the palette.
    static QColor emptyFavoriteColor(const QPalette& palette);
    // A favourite colour in the favourite square: a filled disc with a brighter rim, outlined in the palette's grey
    // (so that a colour close to the background, warm white on a light row or black on a dark one, still shows its
    // edge) and, when selected, the selection ring.
    static void drawColorDisc(QPainter& painter, const QRectF& square, const QColor& colour, bool selected,
                              bool highlighted, bool enabled, const QPalette& palette);
    // One of the favourites' images ("removeColor", "addColor") scaled into the rectangle, its symbol in the tint.
    static void drawNamedImage(QPainter& painter, const QString& name, const QRectF& rect, double opacity = 1.0,
                               std::optional<QColor> tint = std::nullopt);

    // The colours a classic scene's ring shows, in step order; steps without light units are left out.
    static QList<QColor> legacySceneColors(const LightScene& scene);
    // Strokes the oval with the pen's colour and width, antialiased.
    static void strokeOval(QPainter& painter, const QRectF& oval, const QColor& colour, double lineWidth);
};
