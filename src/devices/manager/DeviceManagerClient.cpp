/*
 * Dispatches each event through a member pointer found in the DeviceEvents table, with empty
 * callbacks as the defaults, and hands out weak references to an object that no shared pointer
 * owns.
 */
#include "devices/manager/DeviceManagerClient.h"

#include "devices/manager/DeviceEvents.h"

// The default deleter would delete this object a second time when m_self goes.
DeviceManagerClient::DeviceManagerClient() : m_self(this, [](DeviceManagerClient*) {}) {}

DeviceManagerClient::~DeviceManagerClient() = default;

// A call through a pointer to a virtual member still picks the override, so a subclass's callback
// runs in place of the empty one here.
void DeviceManagerClient::deviceEvent(DeviceEvent event, LightDevice* device)
{
    (this->*DeviceEvents::row(event).clientMember)(device);
}

void DeviceManagerClient::deviceDidConnect(LightDevice*) {}

void DeviceManagerClient::deviceDidDisconnect(LightDevice*) {}

void DeviceManagerClient::deviceNameDidChange(LightDevice*) {}

void DeviceManagerClient::deviceConfigurationWillChange(LightDevice*) {}

void DeviceManagerClient::deviceConfigurationDidChange(LightDevice*) {}

void DeviceManagerClient::deviceSettingsDidChange(LightDevice*) {}

void DeviceManagerClient::deviceInfoDidChange(LightDevice*) {}

void DeviceManagerClient::deviceApiEnabledDidChange(LightDevice*) {}

void DeviceManagerClient::batteryInfoDidChange(LightDevice*) {}

void DeviceManagerClient::willUploadScene(LightDevice*) {}

void DeviceManagerClient::didUploadScene(LightDevice*) {}

bool DeviceManagerClient::shouldDownloadBluetoothPairing(LightDevice*)
{
    return false;
}

std::weak_ptr<DeviceManagerClient> DeviceManagerClient::weakReference() const
{
    return m_self;
}
