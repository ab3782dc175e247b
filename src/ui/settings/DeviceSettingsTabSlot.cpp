#include "ui/settings/DeviceSettingsTabSlot.h"

#include "ui/kit/ViewHelpers.h"
#include "ui/settings/DeviceSettingsViewController.h"

DeviceSettingsTabSlot::DeviceSettingsTabSlot(QWidget* parent) : QWidget(parent)
{
    // A tab page is the window's colour, as the general tab's is, not the lighter one of the frame the tabs sit in.
    setAutoFillBackground(true);
}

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
    delete m_controller.data(); // not a window: the slot's child
    m_controller = controller;
    if (controller != nullptr) {
        ViewHelpers::fill(*this, *controller);
    }
    emit controllerChanged();
}
