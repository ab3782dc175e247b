#pragma once

#include <QPointer>
#include <QWidget>

class DeviceSettingsViewController;

// A tab of the settings window whose content is one controller of the light, made by whoever builds that content:
// the colour selection in the colours tab, the scene list in the scenes tab. Until it has one the tab is empty. The
// settings window hands the controller the light when the tab is selected.
class DeviceSettingsTabSlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceSettingsTabSlot)

public:
    explicit DeviceSettingsTabSlot(QWidget* parent = nullptr);
    ~DeviceSettingsTabSlot() override;

    DeviceSettingsViewController* controller() const;
    // Takes the controller over (a previous one is deleted) and fills the tab with it.
    void setController(DeviceSettingsViewController* controller);

signals:
    void controllerChanged();

private:
    QPointer<DeviceSettingsViewController> m_controller;
};
