#include "ui/sliders/ColorTemperatureSliderCell.h"

#include "ui/sliders/TooltipSlider.h"

#include <QHash>
#include <QString>

namespace {

constexpr int hueStops = 7;

QHash<QString, SliderGradient>& temperatureGradients()
{
    static QHash<QString, SliderGradient> cache;
    return cache;
}

} // namespace

SliderGradient ColorTemperatureSliderCell::gradient(bool forKnob) const
{
    const int direction = controlView() != nullptr && isRightToLeft() ? 1 : 0;
    const bool enabled = forKnob || isEnabled();
    const SliderGradient gradient = temperatureGradient(direction, false, enabled, maxValue());
    // A disabled track fades as the other sliders' tracks do; the knob keeps its colour.
    return enabled ? gradient : gradient.mapped(&SliderGradient::disabled);
}

SliderGradient ColorTemperatureSliderCell::hueGradient()
{
    QList<SliderGradient::Stop> stops;
    for (int i = 0; i < hueStops - 1; ++i) {
        const double fraction = static_cast<double>(i) / hueStops;
        stops.append({QColor::fromHsvF(static_cast<float>(fraction), 1.0f, 1.0f), fraction});
    }
    // No stop at 6/7: the last stretch runs from 5/7 straight back to red.
    stops.append({QColor::fromHsvF(0.0f, 1.0f, 1.0f), 1.0});
    return SliderGradient(stops);
}

SliderGradient ColorTemperatureSliderCell::temperatureGradient(int direction, bool pickerColors, bool enabled,
                                                               double maxValue)
{
    const QString key =
        QString::asprintf("%d-%lf-%d-%s", direction, maxValue, pickerColors ? 1 : 0, enabled ? "on" : "off");
    QHash<QString, SliderGradient>& cache = temperatureGradients();
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return found.value();
    }
    QList<SliderGradient::Stop> stops;
    if (pickerColors) {
        stops = {{QColor::fromHsvF(5.0f / 9.0f, 0.5f, 1.0f), 0.0},
                 {QColor::fromHsvF(1.0f / 3.0f, 0.0f, 1.0f), 0.5},
                 {QColor::fromHsvF(1.0f / 9.0f, 0.5f, 1.0f), 1.0}};
    } else {
        stops = {{QColor::fromRgbF(0.58f, 0.816f, 0.925f), 0.0},
                 {QColor::fromRgbF(1.0f, 0.949f, 0.925f), 0.3},
                 {QColor::fromRgbF(1.0f, 0.694f, 0.396f), 1.0}};
    }
    // Right to left, the gradient is mirrored like the sliders' other gradients, so that the knob (which reads the
    // mirrored place of its value) shows the colour of its value and the picker's cool side follows its field.
    if (direction == 1) {
        for (SliderGradient::Stop& stop : stops) {
            stop.location = 1.0 - stop.location;
        }
    }
    const SliderGradient gradient(stops);
    cache.insert(key, gradient);
    return gradient;
}

qsizetype ColorTemperatureSliderCell::cachedTemperatureGradientCount()
{
    return temperatureGradients().size();
}
