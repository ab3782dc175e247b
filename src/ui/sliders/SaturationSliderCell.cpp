/*
 * Keeps the base colour's hue and brightness and varies only the saturation from 0 to 1; an
 * invalid base colour is replaced by red.
 */
#include "ui/sliders/SaturationSliderCell.h"

#include "ui/kit/ColorHue.h"

SliderGradient SaturationSliderCell::gradient(bool forKnob) const
{
    const QColor base = baseColor.isValid() ? baseColor.toRgb() : QColor(Qt::red);
    const float hue = static_cast<float>(ColorHue::fraction(base));
    const float brightness = base.valueF();
    return layoutGradient({QColor::fromHsvF(hue, 0.0f, brightness), QColor::fromHsvF(hue, 1.0f, brightness)}, forKnob,
                          true);
}

QColor SaturationSliderCell::knobColor(double value) const
{
    // In right-to-left layout a value of 0.3 takes the colour at 0.7.
    const double location = isRightToLeft() ? maxValue() - value : value;
    return gradient(true).colorAt(location);
}
