/*
 * Computes the neighbouring value one step below or above a temperature, hue, saturation or
 * brightness. Width and limits come from the matching value transformer; no state is kept and no
 * light is touched.
 */
#include "ui/devicerow/DeviceRowSteps.h"

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <algorithm>

namespace {

using Temperature = ColorTemperatureValueTransformer;
using Hue = HueValueTransformer;
using Saturation = SaturationValueTransformer;
using Brightness = BrightnessValueTransformer;

} // namespace

qint64 DeviceRowSteps::decreasedTemperature(qint64 mired)
{
    // The last step may be shorter than the width: were the width 10 and the minimum 100, a value
    // of 105 would give 100, not 95.
    return std::max(mired - Temperature::stepWidth, Temperature::minimumTemperatureValue);
}

qint64 DeviceRowSteps::increasedTemperature(qint64 mired)
{
    return std::min(mired + Temperature::stepWidth, Temperature::maximumTemperatureValue);
}

double DeviceRowSteps::decreasedHue(double hue)
{
    // Hue stops at the end of its range like the others; it does not wrap round to the maximum.
    return std::max(hue - Hue::stepWidth, Hue::minimumHueValue);
}

double DeviceRowSteps::increasedHue(double hue)
{
    return std::min(hue + Hue::stepWidth, Hue::maximumHueValue);
}

double DeviceRowSteps::decreasedSaturation(double saturation)
{
    return std::max(saturation - Saturation::stepWidth, Saturation::minimumSaturationValue);
}

double DeviceRowSteps::increasedSaturation(double saturation)
{
    return std::min(saturation + Saturation::stepWidth, Saturation::maximumSaturationValue);
}

double DeviceRowSteps::decreasedBrightness(double brightness)
{
    return std::max(brightness - Brightness::stepWidth, Brightness::minimumBrightnessValue);
}

double DeviceRowSteps::increasedBrightness(double brightness)
{
    // A value already at the maximum comes back unchanged.
    return std::min(brightness + Brightness::stepWidth, Brightness::maximumBrightnessValue);
}
