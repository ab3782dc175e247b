#pragma once

#include "ui/sliders/SliderGradient.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QPainterPath;
class TooltipSlider;

// The look and the geometry of a tooltip slider, and its value: a rounded track filled with a gradient, a round knob
// filled with the track's colour at the value, and an optional mark (with a small label) at the largest value the
// light allows. Subclasses give the gradient. The cell works without a control too (for a default-sized control),
// so its geometry can be asked for on its own.
class TooltipSliderCell {
public:
    TooltipSliderCell() = default;
    virtual ~TooltipSliderCell() = default;
    TooltipSliderCell(const TooltipSliderCell&) = delete;
    TooltipSliderCell& operator=(const TooltipSliderCell&) = delete;

    // The control the cell draws for; it outlives its cell, or clears this first.
    TooltipSlider* controlView() const { return m_controlView; }
    void setControlView(TooltipSlider* control) { m_controlView = control; }

    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    // An empty or reversed range reads as the minimum alone.
    void setRange(double minimum, double maximum);
    double doubleValue() const { return m_value; }
    // Kept within the range; a value that is not a number is the minimum.
    void setDoubleValue(double value);
    // How far along the range the value lies, 0 to 1.
    double fraction() const;
    double valueAtFraction(double fraction) const;

    // Tick marks are never drawn, yet a slider told to take only the values at its tick marks still does so.
    int numberOfTickMarks() const { return m_numberOfTickMarks; }
    void setNumberOfTickMarks(int count) { m_numberOfTickMarks = std::max(0, count); }
    bool allowsTickMarkValuesOnly() const { return m_allowsTickMarkValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool only) { m_allowsTickMarkValuesOnly = only; }
    // The value of the nearest tick mark when the slider takes only those, else the value itself.
    double snappedValue(double value) const;
    bool tickMarksHidden() const { return m_tickMarksHidden; }

    bool isEnabled() const;
    bool isRightToLeft() const;
    // The system colours the cell draws its frame and mark with: the control's, else the application's.
    QPalette palette() const;
    // The control's size, or a default slider's (160 x 21) without a control.
    QSizeF controlSize() const;

    // The max mark, zero when there is none.
    QRectF maxStopMarkRect;
    QRectF maxStopLabelRect;
    std::optional<QString> maxStopLabel;
    std::optional<QFont> maxStopFont;

    QRectF barRect(bool flipped) const;
    QRectF knobRect(bool flipped) const;

    // Track, knob and max mark, in that order.
    void draw(QPainter& painter) const;
    void drawBar(QPainter& painter, const QRectF& rect, bool flipped) const;
    void drawKnob(QPainter& painter, const QRectF& knob) const;
    void drawTickMarks(QPainter& painter) const;

    virtual void strokeBar(QPainter& painter, const QPainterPath& path) const;
    virtual void strokeKnob(QPainter& painter, const QRectF& knob) const;
    // The gradient of the knob's colour (forKnob true) or of the track (false); only the track shows the disabled
    // look.
    virtual SliderGradient gradient(bool forKnob) const = 0;
    // The knob's colour at the value: the knob gradient at the value's place on the track.
    virtual QColor knobColor(double value) const;

protected:
    // A gradient that spreads the colours evenly, mirrored in right-to-left layout, and, for the track of a cell that
    // is not enabled and asks for it, in the disabled look.
    SliderGradient layoutGradient(const QList<QColor>& colors, bool forKnob, bool greyWhenDisabled) const;

private:
    TooltipSlider* m_controlView = nullptr;
    double m_minValue = 0.0;
    double m_maxValue = 1.0;
    double m_value = 0.0;
    int m_numberOfTickMarks = 0;
    bool m_allowsTickMarkValuesOnly = false;
    const bool m_tickMarksHidden = true;
};
