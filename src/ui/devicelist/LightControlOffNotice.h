#pragma once

#include <QLabel>

class DeviceManager;

// The line that says light control is off ("Find and Control Lights" unchecked in the menu): shown while the device
// manager is stopped, hidden while it runs. The list of lights shows it under its top bar, and a light's settings
// window above its tabs, since what is changed there meanwhile is never sent (DeviceManager::start()). The manager
// outlives the notice.
class LightControlOffNotice final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightControlOffNotice)

public:
    LightControlOffNotice(const DeviceManager& manager, QWidget* parent);
};
