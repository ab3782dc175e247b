#pragma once

#include <QtGlobal>

// The step buttons' arithmetic: one step of the value transformers' step width, kept within the control's range
// and, for brightness, within the light's own limits (its minimum first, its maximum last).
class DeviceRowSteps final {
public:
    DeviceRowSteps() = delete;

    static qint64 decreasedTemperature(qint64 mired);
    static qint64 increasedTemperature(qint64 mired);
    static double decreasedHue(double hue);
    static double increasedHue(double hue);
    static double decreasedSaturation(double saturation);
    static double increasedSaturation(double saturation);
    static double decreasedBrightness(double brightness, double minimum, double maximum);
    static double increasedBrightness(double brightness, double minimum, double maximum);
};
