#pragma once

#include "devices/light/DeviceEvent.h"

#include <QList>

struct DeviceServices;
class LightDevice;

// How a light reports to the object that owns it (the device manager). Every report is made on the main thread,
// synchronously, with the light in the state that caused it.
//
// The first six members are the light's reports. The last five are the few things a light reads of its
// manager: the services it runs on, the visible lights (for linked controls), the grouped-update guard and the
// delegate's answer whether controls are linked. Nothing else of the manager is visible to a light, on purpose: keep
// this interface minimal.
//
// The manager outlives every light it created; a light holds it by reference.
class DeviceManagement {
public:
    DeviceManagement() = default;
    virtual ~DeviceManagement() = default;
    DeviceManagement(const DeviceManagement&) = delete;
    DeviceManagement& operator=(const DeviceManagement&) = delete;
    DeviceManagement(DeviceManagement&&) = delete;
    DeviceManagement& operator=(DeviceManagement&&) = delete;

    // The light's first accessory info since it last became reachable has been applied.
    virtual void deviceInitialized(LightDevice* device) = 0;
    virtual void deviceReachabilityDidChange(LightDevice* device, bool reachable) = 0;
    virtual void deviceDidHide(LightDevice* device) = 0;
    virtual void deviceDidUnhide(LightDevice* device) = 0;
    // Any other event of the light, to be passed on (never deviceDidConnect or deviceDidDisconnect, which only the
    // manager knows).
    virtual void report(DeviceEvent event, LightDevice* device) = 0;
    // Asked after a successful accessory-info reply: whether to fetch the remote-control pairing state as well.
    virtual bool shouldDownloadBluetoothPairing(LightDevice* device) = 0;

    // The services the manager was given; they outlive every light.
    virtual DeviceServices& services() const = 0;
    // The listed lights that are shown and reachable, in the manager's order.
    virtual QList<LightDevice*> visibleDevices() const = 0;
    // True while one light copies a change to its linked lights; the only guard against copies of copies.
    virtual bool isInGroupedUpdate() const = 0;
    virtual void setIsInGroupedUpdate(bool inGroupedUpdate) = 0;
    // The delegate's answer whether a change of one light is copied to its linked lights; false without delegate.
    virtual bool shouldLinkAccessoryControls() = 0;
};
