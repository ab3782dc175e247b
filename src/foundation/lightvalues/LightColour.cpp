#include "foundation/lightvalues/LightColour.h"

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <algorithm>

namespace {

// QColor keeps its components in 16 bits, so a saturation read back lies up to half a step above or below the one
// set, and truncating it to a whole percent loses one about every other time: a colour made from a stored 29 %
// would read as 28 %. Read as the top of its step, every colour made from a whole percent gives that percent back,
// while a fraction of any other origin moves by less than a hundred-thousandth.
constexpr double halfComponentStep = 0.5 / 65535.0;

} // namespace

std::optional<LightColour> LightColour::fromColour(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    // QColor gives greys no hue (-1) where a hue of 0 is meant.
    const std::optional<double> hue = ValueTransformer::floatingValue(
        HueValueTransformer().reverseTransformedValue(std::max(0.0, static_cast<double>(hsv.hsvHueF()))));
    const std::optional<double> saturation =
        ValueTransformer::floatingValue(SaturationValueTransformer().reverseTransformedValue(
            std::min(1.0, static_cast<double>(hsv.hsvSaturationF()) + halfComponentStep)));
    const std::optional<double> brightness = ValueTransformer::floatingValue(
        BrightnessValueTransformer().reverseTransformedValue(static_cast<double>(hsv.valueF())));
    if (!hue || !saturation || !brightness) {
        return std::nullopt;
    }
    return LightColour{*hue, *saturation, *brightness};
}
