#pragma once

#include "ui/sliders/TooltipSlider.h"

// The hue slider: 0 to 1 for 1 to 360 degrees round the hue circle.
class HueSlider final : public TooltipSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HueSlider)

public:
    explicit HueSlider(QWidget* parent = nullptr);

    // "180.0°"; empty when the value cannot be converted.
    QString tooltipValue() const override;
};
