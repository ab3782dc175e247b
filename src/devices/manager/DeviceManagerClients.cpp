/*
 * Keeps a list of weak client references and sends a reported event first to the notification
 * centre, then to the clients. Expired entries are dropped whenever the list is changed or read,
 * and the calls run over a copy, so a client may add or remove clients from inside its callback.
 */
#include "devices/manager/DeviceManagerClients.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceEvents.h"
#include "devices/manager/DeviceManagerClient.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

#include <algorithm>

DeviceManagerClients::DeviceManagerClients(NotificationCenter& notificationCenter)
    : m_notificationCenter(notificationCenter)
{
}

void DeviceManagerClients::add(DeviceManagerClient& client)
{
    std::erase_if(m_clients, [](const std::weak_ptr<DeviceManagerClient>& entry) { return entry.expired(); });
    const bool known = std::any_of(m_clients.begin(), m_clients.end(),
                                   [&client](const auto& entry) { return entry.lock().get() == &client; });
    if (!known) {
        m_clients.push_back(client.weakReference());
    }
}

void DeviceManagerClients::remove(DeviceManagerClient& client)
{
    std::erase_if(m_clients, [&client](const std::weak_ptr<DeviceManagerClient>& entry) {
        const auto held = entry.lock();
        return held == nullptr || held.get() == &client;
    });
}

void DeviceManagerClients::setDelegate(DeviceManagerDelegate* delegate)
{
    m_delegate = delegate != nullptr ? delegate->weakReference() : std::weak_ptr<DeviceManagerDelegate>();
}

DeviceManagerDelegate* DeviceManagerClients::delegate() const
{
    // Null when no delegate is set or it has been destroyed. The temporary shared pointer is gone
    // on return, so nothing holds the result: use it at once.
    return m_delegate.lock().get();
}

void DeviceManagerClients::report(DeviceEvent event, LightDevice* device, QObject* manager)
{
    const DeviceEvents::Row& row = DeviceEvents::row(event);
    QObject* const object =
        row.object == DeviceEvents::Object::managerAndUserInfo ? manager : static_cast<QObject*>(device);
    QVariantMap userInfo;
    // With the manager as the sender, the notification's object cannot tell which light is meant,
    // so the light travels in the user info.
    if (row.object != DeviceEvents::Object::light) {
        userInfo.insert(DeviceNotifications::deviceKey, QVariant::fromValue(device));
    }
    // Observers first, then the clients, all before this returns: everyone sees the light in the reported state.
    m_notificationCenter.post(row.notification, object, userInfo);
    // The copy is taken after the post, so a client added by an observer still gets this event,
    // while one added during the loop does not. If the first of three clients destroys the second,
    // its lock() gives null and the third is still called.
    for (const auto& entry : alive()) {
        if (const auto client = entry.lock()) {
            client->deviceEvent(event, device);
        }
    }
}

bool DeviceManagerClients::anyNeedsDeviceUpdates() const
{
    const auto snapshot = alive();
    return std::any_of(snapshot.begin(), snapshot.end(), [](const auto& entry) {
        const auto client = entry.lock();
        return client != nullptr && client->needsDeviceUpdates();
    });
}

bool DeviceManagerClients::anyShouldDownloadBluetoothPairing(LightDevice* device) const
{
    for (const auto& entry : alive()) {
        const auto client = entry.lock();
        if (client != nullptr && client->shouldDownloadBluetoothPairing(device)) {
            return true;
        }
    }
    return false;
}

std::vector<std::weak_ptr<DeviceManagerClient>> DeviceManagerClients::alive() const
{
    // m_clients is mutable so that this const method can prune it.
    std::erase_if(m_clients, [](const std::weak_ptr<DeviceManagerClient>& entry) { return entry.expired(); });
    return m_clients;
}
