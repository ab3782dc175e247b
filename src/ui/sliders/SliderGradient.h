#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPointF>

#include <functional>

// A colour gradient of the sliders' tracks and knobs and of the colour picker's field: colours at locations from 0
// to 1, interpolated component by component in RGB. Before the first stop the first colour holds, after the last
// the last one. Stops may be given in any order; they are used in the order of their locations.
class SliderGradient final {
public:
    struct Stop {
        QColor color;
        double location = 0.0;
    };

    SliderGradient() = default;
    explicit SliderGradient(QList<Stop> stops);

    // The colours spread evenly from location 0 to 1 (a single colour fills the whole range).
    static SliderGradient evenlySpread(const QList<QColor>& colors);

    // The colours in reverse order at the same locations (evenly spread colours are mirrored so), for right-to-left
    // layout.
    SliderGradient reversed() const;
    // Every colour passed through the function.
    SliderGradient mapped(const std::function<QColor(const QColor&)>& function) const;

    const QList<Stop>& stops() const { return m_stops; }
    bool isEmpty() const { return m_stops.isEmpty(); }

    // The colour at the location; an invalid colour for an empty gradient.
    QColor colorAt(double location) const;

    // The gradient laid from one point to the other (from left to right for the angle 0 of a rectangle).
    QLinearGradient linear(QPointF start, QPointF finalStop) const;

    // The look of a control that cannot be used: the colour at half its opacity, so the track fades into its
    // background. Controls that draw a field of colours fade it by the same opacity.
    static constexpr float disabledOpacity = 0.5f;
    static QColor disabled(const QColor& color);

private:
    // Sorted by location, stably, so stops at one location keep their order.
    QList<Stop> m_stops;
};
