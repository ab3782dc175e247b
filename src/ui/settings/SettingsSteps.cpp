/*
 * Ties pairs of step buttons to a value of the light: a click reads the present value, steps it
 * down or up and writes the result back through the light's setter.
 */
#include "ui/settings/SettingsSteps.h"

#include <QToolButton>

void SettingsSteps::connectLEDSteps(const QObject* rows, const QPointer<LightDevice>& light, QToolButton* decrease,
                                    QToolButton* increase, int (LightDevice::*read)() const,
                                    void (LightDevice::*write)(int))
{
    // read and write are copied, as the clicks come after this call has returned; only light is
    // held by reference.
    connectButtons(rows, decrease, increase, [&light, read, write](StepDirection direction) {
        if (LightDevice* target = light.data()) {
            (target->*write)(static_cast<int>(DeviceRowSteps::brightness.stepped((target->*read)(), direction)));
        }
    });
}

void SettingsSteps::connectButtons(const QObject* rows, QToolButton* decrease, QToolButton* increase,
                                   const std::function<void(StepDirection)>& step)
{
    // With rows as the context object, Qt drops the connection when rows is destroyed, so no step
    // runs after that.
    QObject::connect(decrease, &QToolButton::clicked, rows, [step] { step(StepDirection::down); });
    QObject::connect(increase, &QToolButton::clicked, rows, [step] { step(StepDirection::up); });
}
