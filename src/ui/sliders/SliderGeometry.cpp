/*
 * Computes where the sliders' track, knob, max mark and floating label lie. The default bar and
 * knob are laid in the band first, and barRect() and knobRect() then shape them. Mouse positions
 * go the other way through fractionAt(), which must use the same travel as defaultKnobRect(), the
 * width less one knob, or the knob would not land under the pointer. Nothing is kept between
 * calls.
 */
#include "ui/sliders/SliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumBarHeight = 10.0;
constexpr double defaultBarHeight = 4.0;
constexpr double defaultBarInset = 2.0;
constexpr double knobInset = 2.0;
constexpr double labelHalfWidth = 30.0;
constexpr double labelHeight = 11.0;

} // namespace

QSizeF SliderGeometry::trackBand(QSizeF bounds)
{
    return {bounds.width(), std::min(bounds.height(), trackBandHeight)};
}

QRectF SliderGeometry::defaultBarRect(QSizeF band)
{
    return {defaultBarInset, (band.height() - defaultBarHeight) / 2.0,
            std::max(0.0, band.width() - 2.0 * defaultBarInset), defaultBarHeight};
}

QRectF SliderGeometry::defaultKnobRect(QSizeF band, double fraction, bool rightToLeft)
{
    const double f = std::clamp(rightToLeft ? 1.0 - fraction : fraction, 0.0, 1.0);
    const double travel = std::max(0.0, band.width() - defaultKnobSide);
    return {f * travel, (band.height() - defaultKnobSide) / 2.0, defaultKnobSide, defaultKnobSide};
}

double SliderGeometry::fractionAt(double x, QSizeF bounds, bool rightToLeft)
{
    const double travel = bounds.width() - defaultKnobSide;
    // The pointer stands for the knob's centre: in a width of 120 the travel is 100, so x = 35
    // gives 25 / 100 = 0.25. A control no wider than the knob has no travel to divide by.
    const double f = travel > 0.0 ? std::clamp((x - defaultKnobSide / 2.0) / travel, 0.0, 1.0) : 0.0;
    return rightToLeft ? 1.0 - f : f;
}

QRectF SliderGeometry::barRect(QRectF defaultBar, bool flipped)
{
    const double h = defaultBar.height();
    const double height = std::max(minimumBarHeight, 2.0 * h);
    // A bar 4 high at y = 8.5 becomes 10 high: y1 is 7.5 and, flipped, y2 is 5.5, so the track
    // spans 5.5 to 15.5 and keeps its middle at 10.5.
    const double y1 = 2.0 * h < minimumBarHeight ? defaultBar.y() - (minimumBarHeight - 2.0 * h) / 2.0 : defaultBar.y();
    const double y2 = flipped ? y1 - h / 2.0 : y1 + h / 2.0;
    return {defaultBar.x(), y2, defaultBar.width(), height};
}

QRectF SliderGeometry::knobRect(QRectF defaultKnob, QSizeF band)
{
    const double side = std::min(defaultKnob.width(), defaultKnob.height());
    QRectF knob(defaultKnob.x(), defaultKnob.y(), side, side);
    if (side > band.height()) {
        const double inset = (side - band.height()) / 2.0;
        knob.adjust(inset, inset, -inset, -inset);
    }
    // The right edge comes first and the left edge last, so a knob wider than the band ends up at
    // the band's left edge.
    if (knob.right() > band.width()) {
        knob.translate(-(knob.right() - band.width()), 0.0);
    }
    if (knob.left() < 0.0) {
        knob.translate(-knob.left(), 0.0);
    }
    return knob.adjusted(knobInset, knobInset, -knobInset, -knobInset);
}

std::optional<SliderGeometry::MaxStopMark> SliderGeometry::maxStopMark(QRectF bar, bool flipped, double maxStop,
                                                                       double range)
{
    // Written this way round so that a NaN gives no mark either.
    if (!(maxStop > 0.0)) {
        return std::nullopt;
    }
    const double sign = flipped ? 1.0 : -1.0;
    const double d1 = sign * (bar.height() + 2.0);
    const double d2 = sign * (bar.height() + 1.0);
    // The half point centres the line: for a bar 156 wide, a stop of 0.5 and a range of 1, it
    // covers 77.5 to 78.5 from the bar's left edge.
    const double dx = std::round(bar.width() * maxStop * range) - 0.5;
    MaxStopMark result;
    result.mark = QRectF(bar.x() + dx, bar.y() + d1, 1.0, bar.height());
    result.label = QRectF(bar.x() + dx - labelHalfWidth, bar.y() + d1 + d2, 2.0 * labelHalfWidth + 1.0, labelHeight);
    return result;
}

QRectF SliderGeometry::labelBesideKnob(QRectF knob, QSizeF label, double sliderWidth)
{
    const double roomRight = sliderWidth - knob.right() - labelGap;
    const double roomLeft = knob.left() - labelGap;
    const bool right = roomRight >= label.width() || (roomLeft < label.width() && roomRight >= roomLeft);
    const double x = right ? knob.right() + labelGap : knob.left() - labelGap - label.width();
    return {QPointF(x, knob.center().y() - label.height() / 2.0), label};
}

QRectF SliderGeometry::clampedInto(QRectF rect, QRectF bounds)
{
    // std::clamp needs a lower limit no greater than the upper one, so a rectangle as wide as the
    // bounds or wider is handled apart: it starts at their left edge and is cut to their width.
    const double x = rect.width() >= bounds.width()
                         ? bounds.left()
                         : std::clamp(rect.left(), bounds.left(), bounds.right() - rect.width());
    const double y = rect.height() >= bounds.height()
                         ? bounds.top()
                         : std::clamp(rect.top(), bounds.top(), bounds.bottom() - rect.height());
    return {x, y, std::min(rect.width(), bounds.width()), std::min(rect.height(), bounds.height())};
}
