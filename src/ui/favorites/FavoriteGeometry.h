#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

// Where and in which colours a favourite is drawn, the same for the favourite buttons of the light rows, the
// favourite cells of the collections and the scene images of the scene list. Widgets are flipped: y grows
// downwards. Angles are degrees from the positive x axis towards positive y (downwards on screen).
class FavoriteGeometry final {
public:
    FavoriteGeometry() = delete;

    // The badge is a fixed 12-point square in the top right corner of the control.
    static constexpr double deleteBadgeSide = 12.0;
    // The scene ring follows the favourite square inset by this much, with arcs of this width.
    static constexpr double sceneRingInset = 6.0;
    static constexpr double sceneRingLineWidth = 4.0;
    static constexpr double rimLineWidth = 3.0;
    static constexpr double outlineLineWidth = 1.5;
    static constexpr double selectionLineWidth = 2.0;
    static constexpr double emptyCircleLineWidth = 2.0;
    // The gap after each arc of a scene ring.
    static constexpr double sceneArcGap = 5.0;
    // How much black a pressed favourite blends into its colours.
    static constexpr double highlightShadowLevel = 0.2;

    // The largest square of the bounds, in their corner of largest x and largest y (right-aligned in a wide
    // control, bottom-aligned in a tall one).
    static QRectF favoriteSquare(const QRectF& bounds);
    // The delete badge: top right in a flipped control, the corner of largest y otherwise; cut to the bounds, so
    // empty (and never hit) for empty bounds.
    static QRectF deleteBadge(const QRectF& bounds, bool flipped = true);

    // The ovals of a colour favourite in the square: the filled disc, the centre line of its rim, of the outline
    // around the rim and of the selection ring.
    struct ColorDisc {
        QRectF fill;
        QRectF rim;
        QRectF outline;
        QRectF selection;
    };
    static ColorDisc colorDisc(const QRectF& square);

    // The rectangle whose centre and half width the scene ring follows, and the selection ring around it.
    static QRectF sceneRing(const QRectF& square);
    static QRectF sceneSelection(const QRectF& ring);
    // Where a script scene's icon goes inside the ring.
    static QRectF sceneIcon(const QRectF& ring);
    // The oval of the empty slot's circle.
    static QRectF emptyCircle(const QRectF& square);

    // One arc of a scene ring: it covers start ... start + span.
    struct Arc {
        double start;
        double span;
        bool operator==(const Arc&) const = default;
    };
    // A ring of n colours starts at the top (-90 degrees) and gives each colour an equal share less the gap.
    static QList<Arc> sceneArcs(qsizetype colourCount);

    // The colour darkened by blending the level's share of black into it; alpha is kept.
    static QColor shadowed(const QColor& colour, double level = highlightShadowLevel);

    // The fill and rim of a colour disc. The rim is the colour at full brightness. Pressed discs are darkened;
    // disabled ones at half opacity.
    struct DiscColors {
        QColor fill;
        QColor rim;
        bool operator==(const DiscColors&) const = default;
    };
    static DiscColors discColors(const QColor& colour, bool highlighted, bool enabled);
    // The stroke of one arc of a scene ring.
    static QColor arcColor(const QColor& colour, bool highlighted, bool enabled);
    // Opacity of the selection ring and disabled colours.
    static QColor disabledColor(const QColor& colour);
};
