#include "ui/kit/ColorHue.h"

#include <algorithm>

double ColorHue::fraction(const QColor& colour)
{
    if (!colour.isValid()) {
        return 0;
    }
    // Qt answers -1 for a colour it converted to HSV without saturation, but a colour made as HSV keeps the hue it
    // was given whatever its saturation: both read as 0.
    const QColor hsv = colour.toHsv();
    return hsv.hsvSaturationF() > 0 ? std::max(0.0, static_cast<double>(hsv.hsvHueF())) : 0.0;
}

double ColorHue::degrees(const QColor& colour)
{
    return fraction(colour) * 360;
}
