#pragma once

#include "ui/sliders/TooltipSliderCell.h"

// The track of a white-temperature slider runs from a cool blue through white to a warm orange (the mired scale:
// 143 at the left, 344 at the right). Its gradients, and the colour picker's, are made here: temperature gradients
// are drawn on every redraw of every temperature slider and picker, so each is built once per key and kept for the
// life of the process. Main thread only.
class ColorTemperatureSliderCell final : public TooltipSliderCell {
public:
    SliderGradient gradient(bool forKnob) const override;

    // The colour picker's hue field: red round the circle to red in seven stops, the same in every layout.
    static SliderGradient hueGradient();
    // direction: 0 left to right, 1 right to left (mirrored); pickerColors: the colour picker's paler colours with
    // white in the middle, else the slider's; enabled and maxValue only tell cache entries apart.
    static SliderGradient temperatureGradient(int direction, bool pickerColors, bool enabled, double maxValue);
    // How many temperature gradients have been built.
    static qsizetype cachedTemperatureGradientCount();
};
