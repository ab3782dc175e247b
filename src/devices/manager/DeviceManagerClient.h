#pragma once

#include "devices/light/DeviceEvent.h"

#include <memory>

class LightDevice;

// An object that follows the lights' events through the device manager: the interface's windows, the update
// manager, the local control server. The manager holds its clients weakly: a client that is destroyed is no longer
// called and no longer counts, without having to unregister.
//
// needsDeviceUpdates() is the one thing every client must answer; the callbacks are optional: a client overrides
// the ones it wants, the others do nothing (and shouldDownloadBluetoothPairing answers false). The manager delivers
// every event through deviceEvent(), which calls the event's member; a client that wants them all overrides it.
class DeviceManagerClient {
public:
    DeviceManagerClient();
    virtual ~DeviceManagerClient();
    DeviceManagerClient(const DeviceManagerClient&) = delete;
    DeviceManagerClient& operator=(const DeviceManagerClient&) = delete;
    DeviceManagerClient(DeviceManagerClient&&) = delete;
    DeviceManagerClient& operator=(DeviceManagerClient&&) = delete;

    // True while this client wants the lights' state kept fresh by polling.
    virtual bool needsDeviceUpdates() const = 0;

    // Calls the member of the event (see DeviceEvents).
    virtual void deviceEvent(DeviceEvent event, LightDevice* device);

    virtual void deviceDidConnect(LightDevice* device);
    virtual void deviceDidDisconnect(LightDevice* device);
    virtual void deviceNameDidChange(LightDevice* device);
    virtual void deviceConfigurationWillChange(LightDevice* device);
    virtual void deviceConfigurationDidChange(LightDevice* device);
    virtual void deviceSettingsDidChange(LightDevice* device);
    virtual void deviceInfoDidChange(LightDevice* device);
    virtual void deviceApiEnabledDidChange(LightDevice* device);
    virtual void batteryInfoDidChange(LightDevice* device);
    virtual void willUploadScene(LightDevice* device);
    virtual void didUploadScene(LightDevice* device);
    virtual bool shouldDownloadBluetoothPairing(LightDevice* device);

    // A reference that expires when this client is destroyed; it never keeps the client alive.
    std::weak_ptr<DeviceManagerClient> weakReference() const;

private:
    // Owns nothing (its deleter does nothing); it only exists so that weak references expire with this object.
    std::shared_ptr<DeviceManagerClient> m_self;
};
