#pragma once

#include <memory>

class BrightnessSlider;
class Clock;
class LightDevice;
class NotificationCenter;
class QWidget;
class SliderTooltipManager;
class TooltipSlider;

// The row's white-temperature and brightness sliders towards its light: a slider's position goes to the light at
// once, no brighter than the light takes, with the value shown beside the slider. Whoever counts changes hears of a
// drag once, when the mouse lets go (or the slider ends the drag as it is disabled or hidden), of a key at once.
class DeviceRowSliders final {
public:
    DeviceRowSliders(QWidget& row, BrightnessSlider& brightnessSlider, Clock& clock, NotificationCenter& centre);
    ~DeviceRowSliders();
    DeviceRowSliders(const DeviceRowSliders&) = delete;
    DeviceRowSliders& operator=(const DeviceRowSliders&) = delete;

    void valueChanged(TooltipSlider* sender, LightDevice* light);
    // The brightness slider's "MAX" mark, where the light's power supply limits its brightness.
    void updateBrightnessMaxStop(const LightDevice* light);

private:
    QWidget& m_row;
    BrightnessSlider& m_brightnessSlider;
    Clock& m_clock;
    NotificationCenter& m_centre;
    // Whether a slider is being dragged: its change is announced once, when the mouse is released.
    bool m_sliderTracking = false;
    std::unique_ptr<SliderTooltipManager> m_sliderTooltipManager;
};
