#pragma once

#include "ui/sliders/TooltipSlider.h"

// The white-temperature slider: 0 to 1 for 143 to 344 mired, cool to warm; its label shows kelvin in steps of 50.
class ColorTemperatureSlider final : public TooltipSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorTemperatureSlider)

public:
    explicit ColorTemperatureSlider(QWidget* parent = nullptr);

    // "4100K"; empty when the value cannot be converted.
    QString tooltipValue() const override;
};
