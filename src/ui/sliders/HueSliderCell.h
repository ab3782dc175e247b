#pragma once

#include "ui/sliders/TooltipSliderCell.h"

// The track of a hue slider runs once round the hue circle, red to red, in the same colours whether the slider is
// enabled or not.
class HueSliderCell final : public TooltipSliderCell {
public:
    SliderGradient gradient(bool forKnob) const override;
};
