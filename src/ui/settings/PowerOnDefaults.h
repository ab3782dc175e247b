#pragma once

#include <QColor>

#include <optional>

class LightDevice;
class TooltipSlider;

// The colours of the power-on rows of the general tab: what a light starts with when its power-on
// behaviour says to use its stored defaults.
class PowerOnDefaults final {
public:
    PowerOnDefaults() = delete;

    // The bright end of the power-on brightness track: for a key or ring light the white of its power-on temperature
    // as the temperature slider draws it, for a strip its power-on colour at the power-on brightness, else white.
    static QColor brightnessColor(const LightDevice* light, const TooltipSlider* temperatureSlider);

    // The colour a light will store for a picked colour: its hue in whole degrees (at least 1), its saturation and
    // brightness in whole percent. None for a colour without such components.
    static std::optional<QColor> storedColor(const QColor& colour);
};
