#include "ui/settings/DeviceSettingsTabSlot.h"

#include "ui/kit/ViewHelpers.h"
#include "ui/settings/DeviceSettingsViewController.h"

DeviceSettingsTabSlot::DeviceSettingsTabSlot(QWidget* parent) : QWidget(parent) {}

DeviceSettingsTabSlot::~DeviceSettingsTabSlot() = default;

DeviceSettingsViewController* DeviceSettingsTabSlot::controller() const
{
    return m_controller;
}

void DeviceSettingsTabSlot::setController(DeviceSettingsViewController* controller)
{
    if (controller == m_controller) {
        return;
    }
    delete m_controller.data();
    m_controller = controller;
    if (controller != nullptr) {
        ViewHelpers::fill(*this, *controller);
    }
    emit controllerChanged();
}
