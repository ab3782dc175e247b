/*
 * Converts between colours and places in the picker's field. rgbColorAt() reads a colour from the
 * hue gradient, and rgbMarkerPoint() goes the other way by searching that same gradient, so a
 * change of gradient moves both together. The temperature marker is instead computed from hue and
 * saturation. Nothing is stored here: callers pass the field's size each time.
 */
#include "ui/colorpicker/ColorPickerGeometry.h"

#include "ui/kit/ColorHue.h"
#include "ui/sliders/ColorTemperatureSliderCell.h"

#include <algorithm>
#include <cmath>

namespace {

// Hues from 120° round to 360° count as cool whites, the rest as warm ones.
constexpr double coolFromDegrees = 120.0;

bool isEmpty(QSizeF field)
{
    // Written as negated comparisons so that a NaN size counts as empty too.
    return !(field.width() > 0.0) || !(field.height() > 0.0);
}

} // namespace

QRectF ColorPickerGeometry::pickerRect(QSizeF viewSize)
{
    return {0.0, 0.0, std::max(0.0, viewSize.width() - controlStripWidth), std::max(0.0, viewSize.height())};
}

QPointF ColorPickerGeometry::markerPoint(QPointF point)
{
    return {std::round(point.x()) + 0.5, std::round(point.y()) + 0.5};
}

QPointF ColorPickerGeometry::clampedToField(QPointF point, QSizeF field)
{
    // std::clamp needs its upper bound not to be below the lower one, so a negative size is
    // treated as zero.
    return {std::clamp(point.x(), 0.0, std::max(0.0, field.width())),
            std::clamp(point.y(), 0.0, std::max(0.0, field.height()))};
}

QColor ColorPickerGeometry::rgbColorAt(QPointF point, QSizeF field)
{
    if (isEmpty(field)) {
        return {};
    }
    const QColor hue = ColorTemperatureSliderCell::hueGradient().colorAt(point.x() / field.width()).toHsv();
    const double saturation = std::clamp(point.y() / field.height(), 0.0, 1.0);
    return QColor::fromHsvF(static_cast<float>(ColorHue::fraction(hue)), static_cast<float>(saturation), hue.valueF(),
                            hue.alphaF());
}

std::optional<QPointF> ColorPickerGeometry::rgbMarkerPoint(const QColor& color, QSizeF field)
{
    if (isEmpty(field)) {
        return std::nullopt;
    }
    const SliderGradient gradient = ColorTemperatureSliderCell::hueGradient();
    const double wanted = ColorHue::fraction(color);
    double best = 1000.0;
    double bestLocation = 0.0;
    const double step = 1.0 / field.width();
    // Tries about one place per unit of width, which is as fine as the marker can be positioned.
    // The strict comparison below keeps the leftmost of equal matches.
    for (int i = 0; i * step <= 1.0; ++i) {
        const double location = i * step;
        const double difference = std::abs(ColorHue::fraction(gradient.colorAt(location)) - wanted);
        if (difference < best) {
            best = difference;
            bestLocation = location;
        }
    }
    const double saturation = color.toHsv().hsvSaturationF();
    return markerPoint({field.width() * bestLocation, field.height() * saturation});
}

std::optional<QPointF> ColorPickerGeometry::temperatureMarkerPoint(const QColor& color, QSizeF field, bool rightToLeft)
{
    if (isEmpty(field)) {
        return std::nullopt;
    }
    const double degrees = ColorHue::fraction(color) * 360.0;
    const double saturation = color.toHsv().hsvSaturationF();
    const bool coolLeft = !rightToLeft;
    // In a left-to-right field 200 wide, a hue of 210° at saturation 0.2 gives 200 * (0.5 - 0.2) =
    // 60, so x is 60.5; right-to-left it gives 140.5. At saturation 0.8 the result of -60 is held
    // at 0.
    const bool cool = degrees >= coolFromDegrees;
    // Colours more saturated than the strip's ends (half saturated) would put the marker beside the field, where
    // nothing shows it: they stop at the edge.
    const double x =
        std::clamp(field.width() * (cool == coolLeft ? 0.5 - saturation : 0.5 + saturation), 0.0, field.width());
    return QPointF(std::round(x) + 0.5, -1.0);
}

SliderGradient ColorPickerGeometry::temperatureGradient(bool rightToLeft)
{
    return ColorTemperatureSliderCell::temperatureGradient(rightToLeft ? 1 : 0, true, true, 1.0);
}
