/*
 * Keeps a slider's value inside its range, turns it into a place along the track, and paints the
 * track, knob and max mark. The value changes through setRange() and setDoubleValue(), which end
 * in the same clamp. Each draw works out the bar, knob and colours afresh from the value and the
 * control's size, palette, layout direction and enabled state. The max mark differs: its
 * rectangles, label and font are public fields, which drawTickMarks() only reads.
 */
#include "ui/sliders/TooltipSliderCell.h"

#include "ui/sliders/SliderGeometry.h"
#include "ui/sliders/TooltipSlider.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace {

constexpr QSizeF defaultControlSize(160.0, 21.0);

QColor enabledOrDisabled(const QColor& color, bool enabled)
{
    return enabled ? color : SliderGradient::disabled(color);
}

} // namespace

void TooltipSliderCell::setRange(double minimum, double maximum)
{
    m_minValue = std::isfinite(minimum) ? minimum : 0.0;
    // Compared with the minimum just stored, not the argument, so the order of these two lines
    // matters: setRange(5, 2) gives 5 to 5.
    m_maxValue = std::isfinite(maximum) && maximum > m_minValue ? maximum : m_minValue;
    // Clamps the old value again: 0.9 becomes 0.5 after setRange(0, 0.5).
    setDoubleValue(m_value);
}

void TooltipSliderCell::setDoubleValue(double value)
{
    // NaN is tested first because its comparisons are all false, so the clamp would let it
    // through. An infinite value ends at the limit on its side.
    m_value = std::isnan(value) ? m_minValue : std::clamp(value, m_minValue, m_maxValue);
}

double TooltipSliderCell::fraction() const
{
    const double range = m_maxValue - m_minValue;
    return range > 0.0 ? (m_value - m_minValue) / range : 0.0;
}

double TooltipSliderCell::valueAtFraction(double fraction) const
{
    return m_minValue + std::clamp(fraction, 0.0, 1.0) * (m_maxValue - m_minValue);
}

double TooltipSliderCell::snappedValue(double value) const
{
    // Fewer than two marks span no interval, and exactly one would make the divisor below zero.
    if (!m_allowsTickMarkValuesOnly || m_numberOfTickMarks < 2) {
        return value;
    }
    const double step = (m_maxValue - m_minValue) / (m_numberOfTickMarks - 1);
    if (!(step > 0.0)) {
        return m_minValue;
    }
    // With 5 marks on 0 to 1 the step is 0.25, so 0.6 is 2.4 steps, rounds to 2 and gives 0.5.
    // Nothing is clamped here: 1.4 gives 1.5, which setDoubleValue() would bring back to 1.
    return m_minValue + std::round((value - m_minValue) / step) * step;
}

bool TooltipSliderCell::isEnabled() const
{
    return m_controlView == nullptr || m_controlView->isEnabled();
}

bool TooltipSliderCell::isRightToLeft() const
{
    return m_controlView != nullptr && m_controlView->layoutDirection() == Qt::RightToLeft;
}

QPalette TooltipSliderCell::palette() const
{
    return m_controlView != nullptr ? m_controlView->palette() : QApplication::palette();
}

QSizeF TooltipSliderCell::controlSize() const
{
    return m_controlView != nullptr ? QSizeF(m_controlView->size()) : defaultControlSize;
}

QRectF TooltipSliderCell::barRect(bool flipped) const
{
    return SliderGeometry::barRect(SliderGeometry::defaultBarRect(SliderGeometry::trackBand(controlSize())), flipped);
}

QRectF TooltipSliderCell::knobRect(bool /*flipped*/) const
{
    const QSizeF band = SliderGeometry::trackBand(controlSize());
    const QRectF knob = SliderGeometry::defaultKnobRect(band, fraction(), isRightToLeft());
    if (m_controlView == nullptr) {
        return knob;
    }
    return SliderGeometry::knobRect(knob, band);
}

void TooltipSliderCell::draw(QPainter& painter) const
{
    drawBar(painter, barRect(true), true);
    drawKnob(painter, knobRect(true));
    drawTickMarks(painter);
}

void TooltipSliderCell::drawBar(QPainter& painter, const QRectF& rect, bool /*flipped*/) const
{
    const QRectF track = rect.adjusted(0.0, 1.0, 0.0, -1.0);
    const double radius = rect.height() / 2.0;
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    // Stroked before the fill, which then covers the inner half of the line and leaves the outer
    // half as the frame.
    strokeBar(painter, path);
    if (!rect.isEmpty()) {
        painter.fillPath(path, gradient(false).linear(rect.topLeft(), rect.topRight()));
    }
}

void TooltipSliderCell::drawKnob(QPainter& painter, const QRectF& knob) const
{
    strokeKnob(painter, knob);
    QPainterPath oval;
    oval.addEllipse(knob);
    // A disabled slider's knob fades with its track and its outline, as the other controls do: over the window's
    // colour, since the track under it would show through.
    if (!isEnabled()) {
        painter.fillPath(oval, palette().color(QPalette::Window));
    }
    painter.fillPath(oval, enabledOrDisabled(knobColor(m_value), isEnabled()));
}

void TooltipSliderCell::drawTickMarks(QPainter& painter) const
{
    // Without a font even the bare mark is left out; without a label the mark is drawn alone.
    if (maxStopMarkRect.isNull() || !maxStopFont) {
        return;
    }
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    painter.fillRect(maxStopMarkRect, secondary);
    if (maxStopLabel) {
        painter.save();
        painter.setFont(*maxStopFont);
        painter.setPen(secondary);
        QTextOption centred(Qt::AlignHCenter | Qt::AlignTop);
        centred.setWrapMode(QTextOption::NoWrap);
        // Intersecting keeps a clip the caller has already set, and a label wider than its
        // rectangle is cut off instead of running over its surroundings.
        painter.setClipRect(maxStopLabelRect, Qt::IntersectClip);
        painter.drawText(maxStopLabelRect, *maxStopLabel, centred);
        painter.restore();
    }
}

void TooltipSliderCell::strokeBar(QPainter& painter, const QPainterPath& path) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(enabledOrDisabled(palette().color(QPalette::Mid), isEnabled()), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void TooltipSliderCell::strokeKnob(QPainter& painter, const QRectF& knob) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QColor shade = Qt::black;
    shade.setAlphaF(0.3f);
    painter.setPen(QPen(enabledOrDisabled(shade, isEnabled()), 3.0));
    painter.drawEllipse(knob);
    // The lighter ring lies over the wider dark one on the same ellipse. Once drawKnob() has
    // filled the inside, 1 unit of light ring remains outside the edge, with 0.5 of shade beyond
    // it.
    painter.setPen(QPen(enabledOrDisabled(QColor::fromRgbF(0.85f, 0.85f, 0.85f), isEnabled()), 2.0));
    painter.drawEllipse(knob);
    painter.restore();
}

QColor TooltipSliderCell::knobColor(double value) const
{
    const double range = m_maxValue - m_minValue;
    double location = range > 0.0 ? (value - m_minValue) / range : 0.0;
    if (isRightToLeft()) {
        // Matches the mirroring in layoutGradient(): a value at 0.2 of the range is looked up at
        // 0.8 of the reversed gradient, which is the same colour as in left-to-right layout.
        location = 1.0 - location;
    }
    return gradient(true).colorAt(location);
}

SliderGradient TooltipSliderCell::layoutGradient(const QList<QColor>& colors, bool forKnob, bool greyWhenDisabled) const
{
    SliderGradient gradient = SliderGradient::evenlySpread(colors);
    if (isRightToLeft()) {
        gradient = gradient.reversed();
    }
    // The knob's gradient keeps its full colours because drawKnob() applies the disabled look
    // itself; doing it here too would apply it twice.
    if (!forKnob && greyWhenDisabled && !isEnabled()) {
        gradient = gradient.mapped(&SliderGradient::disabled);
    }
    return gradient;
}
