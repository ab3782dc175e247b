#pragma once

#include <QtGlobal>

// The step buttons' arithmetic: one step of the value transformers' step width, kept within the control's range.
// The light's own setters then hold a brightness within the light's range.
class DeviceRowSteps final {
public:
    DeviceRowSteps() = delete;

    static qint64 decreasedTemperature(qint64 mired);
    static qint64 increasedTemperature(qint64 mired);
    static double decreasedHue(double hue);
    static double increasedHue(double hue);
    static double decreasedSaturation(double saturation);
    static double increasedSaturation(double saturation);
    static double decreasedBrightness(double brightness);
    static double increasedBrightness(double brightness);
};
