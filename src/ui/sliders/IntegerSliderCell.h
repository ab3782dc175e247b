#pragma once

#include "ui/sliders/TooltipSliderCell.h"

// The track of a slider over plain numbers (a time, a speed), which have no colour of their own: from the theme's
// button colour to its accent, so that the track and the knob read on a dark and a light theme.
class IntegerSliderCell final : public TooltipSliderCell {
public:
    SliderGradient gradient(bool forKnob) const override;
};
