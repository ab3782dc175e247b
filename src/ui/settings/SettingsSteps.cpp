#include "ui/settings/SettingsSteps.h"

#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "ui/devicerow/DeviceRowSteps.h"

#include <algorithm>

namespace {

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

int SettingsSteps::decreasedLEDBrightness(int brightness)
{
    return static_cast<int>(DeviceRowSteps::decreasedBrightness(brightness));
}

int SettingsSteps::increasedLEDBrightness(int brightness)
{
    return static_cast<int>(DeviceRowSteps::increasedBrightness(brightness));
}
