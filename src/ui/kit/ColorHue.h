#pragma once

#include <QColor>

// The hue of a colour as the controls use it. Qt reports a hue of -1 for a colour without saturation (white, greys,
// black), or keeps the hue such a colour was made with; the controls and the lights' units read its hue as 0.
class ColorHue final {
public:
    ColorHue() = delete;

    // Hue as a fraction from 0 up to (not including) 1; 0 for an achromatic or invalid colour.
    static double fraction(const QColor& colour);

    // Hue in degrees from 0 up to (not including) 360; 0 for an achromatic or invalid colour.
    static double degrees(const QColor& colour);
};
