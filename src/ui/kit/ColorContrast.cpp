/*
 * Linearises each sRGB channel, weights them into one luminance, and compares two such luminances.
 */
#include "ui/kit/ColorContrast.h"

#include <algorithm>
#include <cmath>

double ColorContrast::luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ColorContrast::ratio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
