#pragma once

#include "ui/sliders/SliderGradient.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The colour picker's geometry, as pure functions. Points are in field coordinates whose y grows upwards from the
// field's bottom edge (saturation grows upwards in the RGB field); a marker point with a negative y stands for the
// temperature marker, a vertical bar at x.
class ColorPickerGeometry final {
public:
    ColorPickerGeometry() = delete;

    // The field: the whole view but a 39-point strip at the right edge, which holds the swatch and the mode buttons.
    static QRectF pickerRect(QSizeF viewSize);
    static constexpr double controlStripWidth = 39.0;

    // A marker point on the pixel grid: round(x) + 0.5 and round(y) + 0.5, halves away from zero.
    static QPointF markerPoint(QPointF point);
    // The point held inside the field's edges.
    static QPointF clampedToField(QPointF point, QSizeF field);

    // The RGB colour at a point of the RGB field: the hue gradient's colour at x across the field, its saturation y
    // up the field.
    static QColor rgbColorAt(QPointF point, QSizeF field);
    // Where the RGB marker of a colour lies: at the place along the hue gradient whose hue is nearest the colour's
    // (the first of equals), and its saturation up the field; nothing for an empty field.
    static std::optional<QPointF> rgbMarkerPoint(const QColor& color, QSizeF field);

    // Where the temperature marker of a colour lies: cool colours (hue 120° or more) left of the middle by their
    // saturation, warm ones right of it, never beyond the field's edges, mirrored in right-to-left layout; nothing
    // for an empty field.
    static std::optional<QPointF> temperatureMarkerPoint(const QColor& color, QSizeF field, bool rightToLeft);
    // The temperature field's gradient in that layout.
    static SliderGradient temperatureGradient(bool rightToLeft);
};
