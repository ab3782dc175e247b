#include "ui/devicerow/DeviceRowSliders.h"

#include "devices/light/LightDevice.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "platform/NotificationCenter.h"
#include "ui/devicerow/DeviceRowDisplay.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/SliderTooltipManager.h"

#include <QCoreApplication>

DeviceRowSliders::DeviceRowSliders(QWidget& row, BrightnessSlider& brightnessSlider, Clock& clock,
                                   NotificationCenter& centre)
    : m_row(row), m_brightnessSlider(brightnessSlider), m_clock(clock), m_centre(centre)
{
}

DeviceRowSliders::~DeviceRowSliders() = default;

void DeviceRowSliders::valueChanged(TooltipSlider* sender, LightDevice* light)
{
    if (sender == nullptr) {
        return;
    }
    const bool isBrightness = sender == &m_brightnessSlider;
    // The slider goes no further than the light takes (the power supply may limit it), so that it shows what the
    // light is given.
    if (const std::optional<double> limit = DeviceRowDisplay::brightnessLimit(light);
        isBrightness && limit && sender->doubleValue() > *limit) {
        sender->setDoubleValue(*limit);
    }
    if (!m_sliderTooltipManager) {
        m_sliderTooltipManager = std::make_unique<SliderTooltipManager>(&m_row, m_clock);
    }
    m_sliderTooltipManager->show(sender);

    const QVariant position = sender->doubleValue();
    // Through the light's own setters, from its working values, when it has them.
    if (light != nullptr && light->currentLightValues() != nullptr) {
        if (isBrightness) {
            if (const auto brightness =
                    ValueTransformer::floatingValue(BrightnessValueTransformer().reverseTransformedValue(position))) {
                // The slider's bottom is 0: the light's minimum holds only as it is switched on.
                light->setBrightnessUpToMaximum(*brightness);
            }
        } else if (const auto mired = ValueTransformer::truncatedValue(
                       ColorTemperatureValueTransformer().reverseTransformedValue(position))) {
            light->setColorTemperature(*mired);
        }
    }

    // A drag is one change for whoever counts them: it is announced when the mouse lets go (or the slider ends the
    // drag as it is disabled or hidden), a key at once.
    switch (sender->currentEvent()) {
    case TooltipSlider::EventKind::mouseDown:
        m_sliderTracking = true;
        return;
    case TooltipSlider::EventKind::mouseUp:
        m_sliderTracking = false;
        break;
    case TooltipSlider::EventKind::none:
    case TooltipSlider::EventKind::other:
        if (m_sliderTracking) {
            return;
        }
        break;
    }
    if (light != nullptr) {
        m_centre.post(isBrightness ? InterfaceNotifications::brightnessDidChange
                                   : InterfaceNotifications::colorTemperatureDidChange,
                      light);
    }
}

void DeviceRowSliders::updateBrightnessMaxStop(const LightDevice* light)
{
    BrightnessSlider& slider = m_brightnessSlider;
    const std::optional<double> position = DeviceRowDisplay::brightnessMaxStop(light);
    if (!position) {
        slider.removeMaxStop();
        return;
    }
    slider.setMaxStop(*position);
    slider.setMaxStopLabel(QCoreApplication::translate("VantorTableCellView", "MAX", "max value for slider"));
    slider.updateMaxStopMark();
    slider.update();
}
