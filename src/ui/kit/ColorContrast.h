#pragma once

#include <QColor>

// How far two colours stand apart to the eye, as the contrast ratio of their relative luminances (1:1 for the same
// colour, 21:1 for black on white); the colours are taken as opaque sRGB.
class ColorContrast final {
public:
    ColorContrast() = delete;

    // The least a mark, an outline or a symbol needs against what it lies on to be made out.
    static constexpr double leastForMarks = 3.0;
    // The least small text needs to be read.
    static constexpr double leastForText = 4.5;

    // The relative luminance, from 0 (black) to 1 (white).
    static double luminance(const QColor& colour);
    // From 1 to 21, whichever colour is the lighter.
    static double ratio(const QColor& first, const QColor& second);
};
