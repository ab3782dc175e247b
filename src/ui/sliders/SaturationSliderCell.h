#pragma once

#include "ui/sliders/TooltipSliderCell.h"

// The track of a saturation slider runs from grey to the full colour of its base colour's hue.
class SaturationSliderCell final : public TooltipSliderCell {
public:
    QColor baseColor = QColor::fromHsvF(0.0f, 1.0f, 1.0f);

    SliderGradient gradient(bool forKnob) const override;
    // The gradient's colour at the value itself (the slider runs from 0 to 1), counted from the right in
    // right-to-left layout.
    QColor knobColor(double value) const override;
};
