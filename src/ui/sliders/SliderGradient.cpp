/*
 * Keeps colours at sorted locations and gives them back as a single colour or as a Qt gradient.
 * The constructor does the sorting, and the methods that derive a new gradient build it through
 * that constructor, so colorAt() can walk the stops upwards and end at the first one the location
 * has not passed.
 */
#include "ui/sliders/SliderGradient.h"

#include <algorithm>

SliderGradient::SliderGradient(QList<Stop> stops) : m_stops(std::move(stops))
{
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const Stop& a, const Stop& b) { return a.location < b.location; });
}

SliderGradient SliderGradient::evenlySpread(const QList<QColor>& colors)
{
    QList<Stop> stops;
    const qsizetype count = colors.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Three colours land at 0, 0.5 and 1. A single one would divide 0 by 0, so it is put at 0.
        const double location = count == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(count - 1);
        stops.append({colors[i], location});
    }
    return SliderGradient(stops);
}

SliderGradient SliderGradient::reversed() const
{
    QList<Stop> stops;
    for (qsizetype i = 0; i < m_stops.size(); ++i) {
        // Only the colours change places: red at 0, green at 0.2 and blue at 1 become blue at 0,
        // green at 0.2 and red at 1.
        stops.append({m_stops[m_stops.size() - 1 - i].color, m_stops[i].location});
    }
    return SliderGradient(stops);
}

SliderGradient SliderGradient::mapped(const std::function<QColor(const QColor&)>& function) const
{
    QList<Stop> stops = m_stops;
    for (Stop& stop : stops) {
        stop.color = function(stop.color);
    }
    return SliderGradient(stops);
}

QColor SliderGradient::colorAt(double location) const
{
    if (m_stops.isEmpty()) {
        return {};
    }
    if (!(location > m_stops.front().location)) {
        return m_stops.front().color;
    }
    for (qsizetype i = 1; i < m_stops.size(); ++i) {
        const Stop& from = m_stops[i - 1];
        const Stop& to = m_stops[i];
        // Where stops share a location, the first one's colour holds at that location and the last
        // one's just past it, which makes a hard edge.
        if (location > to.location) {
            continue;
        }
        const double span = to.location - from.location;
        const double t = span > 0.0 ? (location - from.location) / span : 1.0;
        const QColor a = from.color.toRgb();
        const QColor b = to.color.toRgb();
        const auto mix = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
        return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                                mix(a.alphaF(), b.alphaF()));
    }
    return m_stops.back().color;
}

QLinearGradient SliderGradient::linear(QPointF start, QPointF finalStop) const
{
    QLinearGradient gradient(start, finalStop);
    for (const Stop& stop : m_stops) {
        // Qt ignores a stop outside 0 to 1 and prints a warning.
        gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), stop.color);
    }
    return gradient;
}

QColor SliderGradient::disabled(const QColor& color)
{
    QColor faded = color;
    faded.setAlphaF(color.alphaF() * disabledOpacity);
    return faded;
}
