#pragma once

#include <QColor>

#include <optional>

// A colour in the lights' units: hue in degrees (1 to 360), saturation and brightness in percent.
struct LightColour final {
    double hue = 0.0;
    double saturation = 0.0;
    double brightness = 0.0;

    // Through the reverse conversions the sliders use: the hue rounded and at least 1, the saturation truncated, the
    // brightness rounded (so a component of 0.507 gives saturation 50 but brightness 51). Nothing when a conversion
    // gives no number.
    static std::optional<LightColour> fromColour(const QColor& colour);
};
