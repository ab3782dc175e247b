/*
 * Builds the gallery's samples of the brightness, temperature, hue and saturation sliders. The
 * sample() template wraps a slider type, a value and an optional change into a factory; the slider
 * itself is made only when the factory is called. The list at the end chooses the states to show,
 * with small helpers for those that several slider types share.
 */
#include "tests/support/gallery/Gallery.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/HueSlider.h"
#include "ui/sliders/SaturationSlider.h"

#include <QWidget>

#include <functional>

namespace {

const QSize sliderSize(220, 21);
// 24 pixels taller than the plain size, for the slider that also shows a mark with a label.
const QSize markedSliderSize(220, 45);

// A slider of the type at the value, after the change applies.
template <typename Slider>
GallerySample sample(const QString& name, double value, QSize size = sliderSize,
                     std::function<void(Slider&)> change = {})
{
    // Value and change are copied into the factory, which runs after this function has returned.
    return {name,
            [value, change] {
                auto slider = std::make_unique<Slider>();
                slider->setDoubleValue(value);
                // Calling an empty std::function throws, so samples without a change skip it.
                if (change) {
                    change(*slider);
                }
                return slider;
            },
            size};
}

void disable(QWidget& widget)
{
    widget.setEnabled(false);
}

// Samples using this have values off the middle, such as 0.25: a mirrored slider at 0.5 would have
// its knob in the same place.
void rightToLeft(QWidget& widget)
{
    widget.setLayoutDirection(Qt::RightToLeft);
}

} // namespace

QList<GallerySample> slidersSamples()
{
    return {
        sample<BrightnessSlider>(QStringLiteral("brightness, grey"), 0.7),
        sample<BrightnessSlider>(QStringLiteral("brightness, blue"), 0.4, sliderSize,
                                 [](BrightnessSlider& s) { s.setBaseColor(QColor::fromHsvF(0.6f, 0.8f, 1.0f)); }),
        sample<BrightnessSlider>(QStringLiteral("brightness, max mark"), 0.5, markedSliderSize,
                                 [](BrightnessSlider& s) {
                                     // The stop at 0.6 lies above the value of 0.5, so the mark
                                     // and the knob do not coincide.
                                     s.setMaxStop(0.6);
                                     s.setMaxStopLabel(QStringLiteral("MAX"));
                                 }),
        sample<BrightnessSlider>(QStringLiteral("brightness, disabled"), 0.5, sliderSize,
                                 [](BrightnessSlider& s) { disable(s); }),
        sample<BrightnessSlider>(QStringLiteral("brightness, right to left"), 0.25, sliderSize,
                                 [](BrightnessSlider& s) { rightToLeft(s); }),
        sample<ColorTemperatureSlider>(QStringLiteral("temperature"), 0.3),
        sample<ColorTemperatureSlider>(QStringLiteral("temperature, right to left"), 0.3, sliderSize,
                                       [](ColorTemperatureSlider& s) { rightToLeft(s); }),
        sample<HueSlider>(QStringLiteral("hue"), 0.5),
        sample<HueSlider>(QStringLiteral("hue, disabled"), 0.5, sliderSize, [](HueSlider& s) { disable(s); }),
        sample<SaturationSlider>(QStringLiteral("saturation"), 0.8),
        sample<SaturationSlider>(QStringLiteral("saturation, right to left"), 0.8, sliderSize,
                                 [](SaturationSlider& s) { rightToLeft(s); }),
    };
}
