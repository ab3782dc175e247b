#include "ui/sliders/HueSliderCell.h"

namespace {

constexpr int hueSteps = 10;

} // namespace

SliderGradient HueSliderCell::gradient(bool forKnob) const
{
    QList<QColor> colors;
    for (int i = 0; i <= hueSteps; ++i) {
        // Qt's hue runs from 0 to just below 1; a full turn is red again.
        const float hue = i == hueSteps ? 0.0f : static_cast<float>(i) / hueSteps;
        colors.append(QColor::fromHsvF(hue, 1.0f, 1.0f));
    }
    return layoutGradient(colors, forKnob, false);
}
