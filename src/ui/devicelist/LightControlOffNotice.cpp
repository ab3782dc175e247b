#include "ui/devicelist/LightControlOffNotice.h"

#include "devices/manager/DeviceManager.h"

LightControlOffNotice::LightControlOffNotice(const DeviceManager& manager, QWidget* parent)
    : QLabel(tr("Light control is off. Turn on \u201cFind and Control Lights\u201d in the menu to change your lights.",
                "line above the light list, and in a light's settings window, while the lights are not controlled"),
             parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 4, 12, 8);
    setAccessibleName(text());
    setHidden(manager.isStarted());
    // Made before whoever shows the notice follows the manager too, so that they size themselves with it in place.
    connect(&manager, &DeviceManager::startedChanged, this, [this](bool started) { setHidden(started); });
}
