#pragma once

#include "ui/sliders/TooltipSliderCell.h"

#include <optional>

// The track of a brightness slider runs from black to its base colour at full brightness (the light's colour, or a
// grey for a white light).
class BrightnessSliderCell final : public TooltipSliderCell {
public:
    std::optional<QColor> baseColor = QColor::fromHsvF(0.0f, 0.0f, 0.7f);

    SliderGradient gradient(bool forKnob) const override;
};
