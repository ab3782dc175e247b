#include "ui/settings/SettingsSteps.h"

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"

#include <algorithm>

namespace {

using Brightness = BrightnessValueTransformer;
using Temperature = ColorTemperatureValueTransformer;

// Not the rows' whole step of 20: the light's own controls step by 20.1 and truncate after the clamp.
constexpr double temperatureStep = 20.1;

} // namespace

int SettingsSteps::decreasedTemperature(int mired)
{
    return static_cast<int>(
        std::max(mired - temperatureStep, static_cast<double>(Temperature::minimumTemperatureValue)));
}

int SettingsSteps::increasedTemperature(int mired)
{
    return static_cast<int>(
        std::min(mired + temperatureStep, static_cast<double>(Temperature::maximumTemperatureValue)));
}

double SettingsSteps::decreasedBrightness(double brightness)
{
    return std::max(brightness - Brightness::stepWidth, Brightness::minimumBrightnessValue);
}

double SettingsSteps::increasedBrightness(double brightness)
{
    return std::min(brightness + Brightness::stepWidth, Brightness::maximumBrightnessValue);
}

int SettingsSteps::decreasedLEDBrightness(int brightness)
{
    return static_cast<int>(decreasedBrightness(brightness));
}

int SettingsSteps::increasedLEDBrightness(int brightness)
{
    return static_cast<int>(increasedBrightness(brightness));
}
