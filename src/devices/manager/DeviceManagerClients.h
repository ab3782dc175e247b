#pragma once

#include "devices/light/DeviceEvent.h"

#include <memory>
#include <vector>

class DeviceManagerClient;
class DeviceManagerDelegate;
class LightDevice;
class NotificationCenter;
class QObject;

// The device manager's clients and its delegate, all held weakly (one that is destroyed is no longer called), and
// the delivery of the lights' events to the notification centre and the clients. Main thread only.
class DeviceManagerClients final {
public:
    // The centre outlives this object.
    explicit DeviceManagerClients(NotificationCenter& notificationCenter);

    // A client added twice is kept once.
    void add(DeviceManagerClient& client);
    void remove(DeviceManagerClient& client);
    void setDelegate(DeviceManagerDelegate* delegate);
    DeviceManagerDelegate* delegate() const;

    // Posts the event's notification, from the manager or the light as the event's row says, then delivers the
    // event to every client, in the order they were added.
    void report(DeviceEvent event, LightDevice* device, QObject* manager);
    bool anyNeedsDeviceUpdates() const;
    bool anyShouldDownloadBluetoothPairing(LightDevice* device) const;

private:
    // The clients still alive, in the order they were added: a snapshot, as a client may go during a call.
    std::vector<std::weak_ptr<DeviceManagerClient>> alive() const;

    NotificationCenter& m_notificationCenter;
    mutable std::vector<std::weak_ptr<DeviceManagerClient>> m_clients;
    std::weak_ptr<DeviceManagerDelegate> m_delegate;
};
