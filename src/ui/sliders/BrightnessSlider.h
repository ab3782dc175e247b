#pragma once

#include "ui/kit/Observations.h"
#include "ui/sliders/TooltipSlider.h"

#include <QColor>

#include <memory>

class BrightnessSliderCell;

// The brightness slider: 0 to 1 for 0 to 100 percent, its track from black to its base colour. In lux mode (the
// remote's target brightness) its value is a number of lux and its label says so.
class BrightnessSlider final : public TooltipSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrightnessSlider)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor)

public:
    explicit BrightnessSlider(QWidget* parent = nullptr);
    ~BrightnessSlider() override;

    bool luxMode() const { return m_luxMode; }
    void setLuxMode(bool luxMode);

    // The colour of the track's bright end; invalid when none is set.
    QColor baseColor() const;
    // An invalid colour stands for none (the initial grey is drawn then).
    void setBaseColor(const QColor& color);

    // The "baseColor" binding: the base colour follows the object's "brightnessColor" (the row's, or the settings'
    // that show the slider) until unbound, rebound, or either side goes.
    void bindBaseColor(QObject* object);
    void unbindBaseColor();

    // "56%", or "400 Lux" in lux mode; empty when the value cannot be converted.
    QString tooltipValue() const override;

private:
    BrightnessSlider(std::unique_ptr<BrightnessSliderCell> cell, QWidget* parent);

    BrightnessSliderCell* m_brightnessCell;
    bool m_luxMode = false;
    Observations m_baseColorBinding;
};
