/*
 * Sorts lights by serial number into two lists of weak pointers, the listed and the waiting.
 * place() decides for new arrivals and waiting lights alike; deviceBecameUnreachable() and
 * forget() send the waiting lights of a serial number through it again. Changes to the listed
 * lights are wrapped in the aboutToChange and changed hooks, except in clear(). An object that is
 * displaced or forgotten goes to releaseIfUnused(), which deletes it later through the event loop.
 */
#include "devices/manager/DeviceList.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/logging/Logger.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// No value means that the light is gone or has no accessory info, and place() then matches it with
// nothing.
std::optional<QString> serialNumber(const LightDevice* device)
{
    if (device == nullptr || device->currentAccessoryInfo() == nullptr) {
        return std::nullopt;
    }
    return device->currentAccessoryInfo()->serialNumber();
}

} // namespace

DeviceList::DeviceList(QObject& owner, Hooks hooks) : m_owner(owner), m_hooks(std::move(hooks)) {}

DeviceList::~DeviceList() = default;

QList<LightDevice*> DeviceList::devices() const
{
    QList<LightDevice*> result;
    result.reserve(m_devices.size());
    for (const auto& device : m_devices) {
        // A destroyed light leaves a null entry behind, so the result can be shorter than
        // entries().
        if (device != nullptr) {
            result.append(device);
        }
    }
    return result;
}

void DeviceList::deviceInitialized(LightDevice* device)
{
    m_waitingDevices.removeAll(device);
    place(device);
}

void DeviceList::place(LightDevice* device)
{
    const std::optional<QString> serial = serialNumber(device);
    // Every arrival walks the list: the serial numbers are compared where they are, not copied out.
    const auto position = !serial.has_value()
                              ? m_devices.end()
                              : std::find_if(m_devices.begin(), m_devices.end(), [&serial](const auto& entry) {
                                    const AccessoryInfo* info = entry ? entry->currentAccessoryInfo() : nullptr;
                                    return info != nullptr && info->serialNumber() == *serial;
                                });

    if (position == m_devices.end()) {
        m_hooks.aboutToChange();
        m_devices.append(device);
        m_hooks.changed();
        m_hooks.didConnect(device);
        return;
    }

    LightDevice* const listed = *position;
    if (listed != device && listed->reachable()) {
        LD_LOG(Info, General,
               QStringLiteral("%1 has the serial number %2 of the reachable light %3, which stays listed")
                   .arg(device->description(), *serial, listed->description()));
        m_waitingDevices.append(device);
        return;
    }

    // An unreachable newcomer takes the place unannounced; DeviceManager reports it once it
    // becomes reachable.
    const bool announce = listed == device || device->reachable();
    m_hooks.aboutToChange();
    *position = device;
    m_hooks.changed();
    // Only after the swap, because releaseIfUnused() keeps a light that is still listed.
    if (listed != device) {
        releaseIfUnused(listed);
    }
    if (announce) {
        m_hooks.didConnect(device);
    }
}

void DeviceList::placeWaitingDevices(const QString& serialNumber)
{
    // A copy, since place() can append to m_waitingDevices. With A and B waiting for one serial
    // number, a reachable A takes the place and B is refused and waits again.
    const QList<QPointer<LightDevice>> waiting = m_waitingDevices;
    for (const auto& device : waiting) {
        if (device != nullptr && m_waitingDevices.contains(device) && ::serialNumber(device) == serialNumber) {
            m_waitingDevices.removeAll(device);
            place(device);
        }
    }
}

void DeviceList::deviceBecameUnreachable(LightDevice* device)
{
    m_waitingDevices.removeAll(device);
    // The listed light must already read as unreachable here, or place() refuses the waiting one
    // again.
    if (const auto serial = serialNumber(device); serial.has_value() && m_devices.contains(device)) {
        placeWaitingDevices(*serial);
    }
}

void DeviceList::forget(const QPointer<LightDevice>& device)
{
    if (device == nullptr) {
        return;
    }
    m_hooks.aboutToChange();
    m_devices.removeAll(device);
    m_hooks.changed();
    m_waitingDevices.removeAll(device);
    m_hooks.didDisconnect(device);
    // The old entry is gone by now, so a waiting light is appended at the end. The light itself
    // may have been destroyed in a hook; both calls below accept null.
    if (const auto serial = serialNumber(device)) {
        placeWaitingDevices(*serial);
    }
    releaseIfUnused(device);
}

void DeviceList::releaseIfUnused(LightDevice* device)
{
    if (device == nullptr || device->parent() != &m_owner || m_devices.contains(device)) {
        return;
    }
    if (device->isAwaitingRestart()) {
        // Its firmware updater waits for it to come back (as a new object when it is attached by USB); the light
        // goes once the wait has ended.
        QObject::connect(
            device, &LightDevice::awaitingRestartChanged, &m_owner,
            [this, light = QPointer<LightDevice>(device)] { releaseIfUnused(light); }, Qt::SingleShotConnection);
        return;
    }
    // The owner drops its own entry before it calls, as DeviceManager::removeDevice() does; a
    // light still found is kept.
    if (!m_hooks.isFound(device)) {
        m_waitingDevices.removeAll(device);
        // Later: the light may be the one whose report is being handled right now.
        device->deleteLater();
    }
}

// Deletes no light: the manager's destructor does that next, and reports made meanwhile meet empty
// lists.
void DeviceList::clear()
{
    m_devices.clear();
    m_waitingDevices.clear();
}
