#pragma once

#include "ui/sliders/TooltipSlider.h"

// The saturation slider: 0 to 1 for 0 to 100 percent, its track from grey to full red.
class SaturationSlider final : public TooltipSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaturationSlider)

public:
    explicit SaturationSlider(QWidget* parent = nullptr);

    // "55%" (the percentage truncated); empty when the value cannot be converted.
    QString tooltipValue() const override;
};
