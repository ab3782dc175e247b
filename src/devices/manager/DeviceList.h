#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class LightDevice;
class QObject;

// The device manager's list of initialised lights, one per serial number, and the lights waiting for a place in it.
//
// A light that reports its initialisation is listed, at the end, unless a light of its serial number is listed
// already: the same object keeps its place and is announced again; another object takes the place only from a
// listed light that no longer answers. Otherwise it waits, unlisted, until the listed one becomes unreachable or is
// forgotten. Two objects for one light arise when a light is found twice, or announced again before its old object
// noticed that it moved. A light without a serial number is always listed on its own.
//
// The list also decides when a light its owner made is released: once the light is neither listed nor found, and
// no firmware updater waits for it to come back.
//
// Main thread only.
class DeviceList final {
public:
    struct Hooks {
        // Around every change of the list (also one that leaves it as it was).
        std::function<void()> aboutToChange;
        std::function<void()> changed;
        // A light was listed, or its listed object initialised again.
        std::function<void(LightDevice* device)> didConnect;
        // A forgotten light, announced before a waiting light takes its place.
        std::function<void(LightDevice* device)> didDisconnect;
        // Whether the owner still keeps the light under a service or a USB device.
        std::function<bool(const LightDevice* device)> isFound;
    };

    // The lights that are the owner's children are released here; the owner outlives this object.
    DeviceList(QObject& owner, Hooks hooks);
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    DeviceList(DeviceList&&) = delete;
    DeviceList& operator=(DeviceList&&) = delete;
    ~DeviceList();

    // The listed lights, in the order in which they were first listed.
    QList<LightDevice*> devices() const;
    // The same, held weakly: a light may go while the caller walks them.
    const QList<QPointer<LightDevice>>& entries() const { return m_devices; }
    bool contains(const LightDevice* device) const { return m_devices.contains(device); }

    // The light has reported its initialisation: it is listed, or waits.
    void deviceInitialized(LightDevice* device);
    // The light stops waiting (it reports its initialisation again once it is back); when it is listed, a light
    // waiting for its serial number takes its place.
    void deviceBecameUnreachable(LightDevice* device);
    // The light is no longer found: it leaves both lists, its disconnection is announced, a light waiting for its
    // serial number takes its place, and the light is released.
    void forget(const QPointer<LightDevice>& device);
    // Releases a light the owner made once it is neither listed nor found.
    void releaseIfUnused(LightDevice* device);
    // Empties both lists without a word: the owner is going.
    void clear();

private:
    void place(LightDevice* device);
    void placeWaitingDevices(const QString& serialNumber);

    QObject& m_owner;
    Hooks m_hooks;
    QList<QPointer<LightDevice>> m_devices;
    // Initialised lights refused a place because a reachable light holds their serial number.
    QList<QPointer<LightDevice>> m_waitingDevices;
};
