#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "ui/devicerow/DeviceRowSteps.h"

#include <QPointer>

#include <functional>

class QObject;
class QToolButton;

// The step buttons of the general tab, with their arithmetic where it differs from a device row's (DeviceRowSteps,
// whose hue, saturation and brightness steps the tab shares). A step keeps the value within its control's range; the
// light's own setters then keep brightnesses within the light's range and the indicator LEDs at 3 % or more.
//
// A click writes through the rows' light as it is at the click: light is the rows' own pointer, which lives as long
// as the rows and so as long as the connections.
class SettingsSteps final {
public:
    SettingsSteps() = delete;

    // The power-on white temperature: 20.1 mired, not the rows' whole 20, as the light's own controls step; a whole
    // setting truncates after the clamp, so that from 200 the steps give 179 and 220.
    static constexpr StepRange<double> temperature{20.1, ColorTemperatureValueTransformer::minimumTemperatureValue,
                                                   ColorTemperatureValueTransformer::maximumTemperatureValue};

    // A setting's buttons: one step from the value in the light's working settings (a whole number truncated),
    // through the light's setter; nothing without a light or its settings.
    template <typename Value>
    static void connectSteps(const QObject* rows, const QPointer<LightDevice>& light, QToolButton* decrease,
                             QToolButton* increase, Value (LightSettings::*read)() const,
                             void (LightDevice::*write)(Value), const StepRange<double>& range)
    {
        connectButtons(rows, decrease, increase, [&light, read, write, range](StepDirection direction) {
            LightDevice* target = light.data();
            if (target != nullptr && target->currentLightSettings() != nullptr) {
                const Value value = (target->currentLightSettings()->*read)();
                (target->*write)(static_cast<Value>(range.stepped(value, direction)));
            }
        });
    }

    // An indicator LED's buttons: one row's brightness step in whole percent, truncated, through the light's setter;
    // nothing without a light.
    static void connectLEDSteps(const QObject* rows, const QPointer<LightDevice>& light, QToolButton* decrease,
                                QToolButton* increase, int (LightDevice::*read)() const,
                                void (LightDevice::*write)(int));

private:
    static void connectButtons(const QObject* rows, QToolButton* decrease, QToolButton* increase,
                               const std::function<void(StepDirection)>& step);
};
