#pragma once

#include "ui/kit/Observations.h"

#include <QLabel>

class DeviceSettingsViewController;

// The line of a light's settings window that says the light cannot be reached: shown while the light the window shows
// is away (its pinger no longer hears it, or the manager let go of its object as its service went), hidden while it
// answers. What needs the light at once (Identify, Activate, a firmware update) waits meanwhile. It follows the light
// of the controller given, also to the new object the manager makes for the same light, and outlives neither.
class LightAwayNotice final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightAwayNotice)

public:
    LightAwayNotice(const DeviceSettingsViewController& controller, QWidget* parent);

private:
    void followLight();
    void refresh();

    const DeviceSettingsViewController& m_controller;
    Observations m_observations;
};
