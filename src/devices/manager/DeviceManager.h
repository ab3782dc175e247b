#pragma once

#include "devices/discovery/NetService.h"
#include "devices/discovery/ServiceKeyedList.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"
#include "devices/light/DeviceManagement.h"
#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceList.h"
#include "devices/manager/DeviceManagerClients.h"
#include "devices/manager/DeviceSortDescriptor.h"
#include "devices/manager/DeviceUpdateTimer.h"
#include "devices/manager/KnownLights.h"
#include "devices/manager/ReturningLightNames.h"
#include "devices/manager/USBAttachment.h"
#include "platform/NotificationCenter.h"

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BonjourBrowser;
class DeviceManagerClient;
class DeviceManagerDelegate;
class ServiceDiscovery;
class USBDevice;
class USBDeviceBrowser;

// The one registry of lights. It owns the two DNS-SD browsers ("_hap._tcp." and "_vlb._tcp." in the default domain)
// and, as their delegate, turns every accepted service into a light object through the product table,
// keeps the list of initialised lights the interface shows (devices), runs the repeating update tick that makes
// every light upload its pending changes and poll its state, and fans every report of a light out as a notification
// and a client callback. It also offers the whole-fleet operations: toggle all visible lights, switch all lit ones
// off, unhide all.
//
// Life of a light here: it enters the found lights when its service is accepted, enters devices when it reports
// its initialisation, and leaves both when its service goes away. devices holds one light per serial number
// (DeviceList says how a second object for a listed light waits for its place); lights the manager made are
// released once they are in neither list.
//
// A service's TXT "id" is only a claim: a light is known by the serial number it reports. A service whose id an
// earlier, not yet listed light claims sets that light aside; should the newcomer report another serial number than
// its id, its claim is void, and the services it set aside are resolved and initialised again.
//
// Stopped (no update timer) -> start() -> started (browsers searching, update timer running) -> stop() -> stopped;
// the lights survive a stop.
//
// Main thread only. The program makes one (src/app); tests make their own, each with its services.
class DeviceManager final : public QObject, public DeviceManagement, public BonjourBrowserDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceManager)
    Q_PROPERTY(QList<LightDevice*> devices READ devices NOTIFY devicesChanged)

public:
    using DeviceFilter = std::function<bool(const LightDevice& device)>;
    // Makes the DNS-SD layer of one browser.
    using ServiceDiscoveryFactory = std::function<std::unique_ptr<ServiceDiscovery>()>;

    // Reads the update interval from the user default "devicesUpdateTimerInterval" once. The browsers search
    // through the avahi-daemon. The services outlive the manager.
    explicit DeviceManager(DeviceServices& services, QObject* parent = nullptr);
    // The browsers search through the DNS-SD layers the factory makes, one per browser.
    DeviceManager(DeviceServices& services, const ServiceDiscoveryFactory& makeServiceDiscovery,
                  QObject* parent = nullptr);
    ~DeviceManager() override;

    // Starts the browsers (as their delegate), then the update tick; while started, start() only logs. The lights'
    // changes that were not sent before are dropped (LightDevice::discardUnsentChanges()).
    void start();
    // Stops the update tick, then the browsers; while stopped, stop() only logs.
    void stop();
    bool isStarted() const { return m_updateTimer.isRunning(); }
    // Between two update ticks.
    std::chrono::duration<double> devicesUpdateTimerInterval() const { return m_updateTimer.interval(); }

    // Clients and the delegate are held weakly: one that is destroyed is no longer called.
    void addClient(DeviceManagerClient& client) { m_clients.add(client); }
    void removeClient(DeviceManagerClient& client) { m_clients.remove(client); }
    void setDelegate(DeviceManagerDelegate* delegate) { m_clients.setDelegate(delegate); }
    DeviceManagerDelegate* delegate() const { return m_clients.delegate(); }

    // The initialised lights, in the order in which they were first initialised.
    QList<LightDevice*> devices() const { return m_devices.devices(); }
    // The entries of devices that the current filter accepts, in that order.
    DeviceServices& services() const override { return m_services; }
    QList<LightDevice*> visibleDevices() const override;
    // By default the lights that are not hidden and are reachable.
    const DeviceFilter& deviceFilter() const { return m_deviceFilter; }
    void setDeviceFilter(DeviceFilter filter);
    // By default one descriptor: "name", ascending, case-insensitive.
    const QList<DeviceSortDescriptor>& deviceSortDescriptors() const { return m_deviceSortDescriptors; }
    // The visible lights in the order of the sort descriptors: the list the interface shows.
    QList<LightDevice*> sortedVisibleDevices() const;

    // Switches all visible lights on, or all off when more than half of them are on.
    void togglePowerForAllDevices();
    // True when at most half of the visible lights are on (also when there are none).
    bool shouldTurnAllLightsOn() const;
    // Switches every lit visible light off and calls the handler once, when every light has finished its upload
    // (or has gone away meanwhile).
    void turnAllDevicesOff(std::function<void()> completionHandler);
    // Shows every light again and forgets "HiddenDeviceIdentifiers".
    void unhideAll();

    // The DNS-SD browsers, "_hap._tcp." first, then "_vlb._tcp.".
    QList<BonjourBrowser*> bonjourBrowsers() const;

    // BonjourBrowserDelegate: a resolved service was found. Makes a light object through the product table and
    // keeps it under the service (replacing the light of an equal service); false when no product fits.
    bool bonjourBrowserDidAddService(BonjourBrowser& browser, const NetService& service) override;
    // The service went away: its light is removed.
    void bonjourBrowserDidRemoveService(BonjourBrowser& browser, const NetService& service) override;
    // The service went and its removal waits: its light is neither polled nor pinged, and its idle connection is
    // closed, until it is removed or its service comes back.
    void bonjourBrowserWillRemoveService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserDidKeepService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserDidUpdateServiceAddresses(BonjourBrowser& browser, const NetService& service) override;
    // A service of a light listed in an earlier run.
    bool bonjourBrowserIsKnownService(BonjourBrowser& browser, const NetService& service) override;
    // The service's light is gone (set aside), does not answer, or ended its initialisation without a place in
    // devices.
    bool bonjourBrowserHasGivenUpService(BonjourBrowser& browser, const NetService& service) override;
    // Removes the light found under the key from both lists and announces its disconnection; nothing for an
    // unknown key.
    void removeDevice(const NetService& key);
    // The light kept under the service, if any.
    LightDevice* foundDevice(const NetService& key) const;

    // A name the user gave the light of the serial number while its object was gone: the light's listed object takes
    // it at once, else the next one listed (ReturningLightNames).
    void nameReturningLight(const QString& serialNumber, const QString& name);

    // USB attachment (USBAttachment says how): the browser, made on first use over the system's HID devices.
    USBDeviceBrowser& usbBrowser() { return m_usb.browser(); }
    // Puts another browser in its place (tests: one over fake HID devices). Only while stopped.
    void setUSBBrowser(std::unique_ptr<USBDeviceBrowser> browser);
    // Handles an attachment notification of the manager's own browser: "USBDeviceConnected" and
    // "USBDeviceDisconnected"; any other name is logged and changes nothing.
    void usbDeviceNotification(const NotificationCenter::Notification& notification)
    {
        m_usb.handleNotification(notification);
    }
    // The light of a class of the product table for the USB device, reporting to this manager; nothing for a device
    // of another product.
    std::unique_ptr<LightDevice> makeUSBDevice(std::shared_ptr<USBDevice> usbDevice);
    // Removes the light found under the USB device (equal: same location, vendor and product) as removeDevice()
    // does for a service.
    void removeDevice(const USBDevice& key) { m_usb.remove(key); }
    // The light kept under the USB device, if any.
    LightDevice* foundDevice(const USBDevice& key) const { return m_usb.found(key); }

    // One update tick: every listed light uploads its first pending difference; one that sent nothing is polled,
    // unless no client needs updates or the delegate says polling may not run now.
    void updateDevices();

    // DeviceManagement
    void deviceInitialized(LightDevice* device) override;
    void deviceReachabilityDidChange(LightDevice* device, bool reachable) override;
    void deviceDidHide(LightDevice* device) override;
    void deviceDidUnhide(LightDevice* device) override;
    // Posts the event's notification, then delivers it to every client, in the order they were added.
    void report(DeviceEvent event, LightDevice* device) override;
    bool shouldDownloadBluetoothPairing(LightDevice* device) override;
    bool isInGroupedUpdate() const override { return m_isInGroupedUpdate; }
    void setIsInGroupedUpdate(bool inGroupedUpdate) override { m_isInGroupedUpdate = inGroupedUpdate; }
    bool shouldLinkAccessoryControls() override;

signals:
    // Around every change of devices (also one that leaves it as it was).
    void devicesAboutToChange();
    void devicesChanged();
    // The manager started or stopped: whether the lights are controlled.
    void startedChanged(bool started);

private:
    struct FoundDevice {
        NetService service;
        QPointer<LightDevice> device;
        // The service's TXT id, read once: every new service is checked against those of all found lights.
        std::optional<QString> id;
    };

    void eraseFoundDevice(const FoundDevice& entry);
    bool isFound(const LightDevice* device) const;
    // The earlier found light that claims the service's TXT id and has not reported another serial number.
    FoundDevice* earlierClaimOf(const NetService& service, const QString& id);
    // The light reported its serial number: when its service's id names another, the services set aside for that id
    // are taken up again.
    void checkIdClaim(const LightDevice& device);

    void notifyDeviceDidConnect(LightDevice* device);
    void notifyDeviceDidDisconnect(LightDevice* device);
    bool pollingSkipped();

    DeviceServices& m_services;
    DeviceUpdateTimer m_updateTimer;
    DeviceManagerClients m_clients;
    std::vector<std::unique_ptr<BonjourBrowser>> m_bonjourBrowsers;
    ServiceKeyedList<FoundDevice> m_foundDevices;
    // The found lights whose services went and wait for their removal to take effect. Only compared, never
    // dereferenced: an entry leaves with its light's found entry.
    QSet<const LightDevice*> m_leavingDevices;
    // Services whose lights were set aside for a newer service with the same TXT id, at most maximumSetAside.
    std::vector<NetService> m_setAsideServices;
    static constexpr std::size_t maximumSetAside = 1024;
    KnownLights m_knownLights;
    ReturningLightNames m_returningNames;
    USBAttachment m_usb;
    DeviceList m_devices;
    DeviceFilter m_deviceFilter;
    QList<DeviceSortDescriptor> m_deviceSortDescriptors;
    bool m_isInGroupedUpdate = false;
};
