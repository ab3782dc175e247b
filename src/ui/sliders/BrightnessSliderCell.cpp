#include "ui/sliders/BrightnessSliderCell.h"

#include "ui/kit/ColorHue.h"

SliderGradient BrightnessSliderCell::gradient(bool forKnob) const
{
    // A binding may deliver no colour: the initial grey stands in.
    const QColor base = baseColor && baseColor->isValid() ? baseColor->toRgb() : QColor::fromHsvF(0.0f, 0.0f, 0.7f);
    const float hue = static_cast<float>(ColorHue::fraction(base));
    const float saturation = base.hsvSaturationF();
    return layoutGradient({QColor::fromHsvF(hue, saturation, 0.0f), QColor::fromHsvF(hue, saturation, 1.0f)}, forKnob,
                          true);
}
