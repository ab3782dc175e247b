#include "ui/settings/LightAwayNotice.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "ui/settings/DeviceSettingsViewController.h"

LightAwayNotice::LightAwayNotice(const DeviceSettingsViewController& controller, QWidget* parent)
    : QLabel(
          tr("This light can\u2019t be reached. Identify, Activate and firmware updates wait until it answers again.",
             "line above the tabs of a light's settings window while the light does not answer"),
          parent),
      m_controller(controller)
{
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 4, 12, 8);
    setAccessibleName(text());
    connect(&controller, &DeviceSettingsViewController::representedObjectChanged, this, &LightAwayNotice::followLight);
    followLight();
}

void LightAwayNotice::followLight()
{
    m_observations.stop();
    LightDevice* light = m_controller.lightDevice();
    m_observations.observe(light, LightPaths::reachable, this, &LightAwayNotice::refresh);
    // The manager lets go of a light whose service went, and brings it back as a new object.
    if (light != nullptr) {
        connect(light, &QObject::destroyed, this, &LightAwayNotice::refresh);
    }
    refresh();
}

void LightAwayNotice::refresh()
{
    // No light: the manager let go of it and has not found it again.
    const LightDevice* light = m_controller.lightDevice();
    setHidden(light != nullptr && light->reachable());
}
