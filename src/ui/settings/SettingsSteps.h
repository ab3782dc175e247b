#pragma once

#include "devices/light/LightDevice.h"

// The step buttons' arithmetic of the general tab where it differs from a device row's (DeviceRowSteps, whose hue,
// saturation and brightness steps the tab shares). A step keeps the value within its control's range; the light's
// own setters then keep brightnesses within the light's range and the indicator LEDs at 3 % or more.
class SettingsSteps final {
public:
    SettingsSteps() = delete;

    // The power-on white temperature: 20.1 mired within 143 to 344, the result truncated to a whole mired, so that
    // from 200 the steps give 179 and 220.
    static int decreasedTemperature(int mired);
    static int increasedTemperature(int mired);
    // An indicator LED's brightness in whole percent: 10 within 0 to 100, truncated.
    static int decreasedLEDBrightness(int brightness);
    static int increasedLEDBrightness(int brightness);

    // Writes one step of a setting through the light's setter, from the value in its working settings; nothing
    // without a light or its settings.
    template <typename Value>
    static void step(LightDevice* light, Value (LightSettings::*read)() const, void (LightDevice::*write)(Value),
                     Value (*stepped)(Value))
    {
        if (light != nullptr && light->currentLightSettings() != nullptr) {
            (light->*write)(stepped((light->currentLightSettings()->*read)()));
        }
    }
};
