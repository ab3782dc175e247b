#include "foundation/lightvalues/LightColour.h"

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <algorithm>

std::optional<LightColour> LightColour::fromColour(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    // QColor gives greys no hue (-1) where a hue of 0 is meant.
    const std::optional<double> hue = ValueTransformer::floatingValue(
        HueValueTransformer().reverseTransformedValue(std::max(0.0, static_cast<double>(hsv.hsvHueF()))));
    const std::optional<double> saturation = ValueTransformer::floatingValue(
        SaturationValueTransformer().reverseTransformedValue(static_cast<double>(hsv.hsvSaturationF())));
    const std::optional<double> brightness = ValueTransformer::floatingValue(
        BrightnessValueTransformer().reverseTransformedValue(static_cast<double>(hsv.valueF())));
    if (!hue || !saturation || !brightness) {
        return std::nullopt;
    }
    return LightColour{*hue, *saturation, *brightness};
}
