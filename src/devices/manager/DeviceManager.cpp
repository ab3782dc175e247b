#include "devices/manager/DeviceManager.h"

#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowser.h"
#include "devices/http/HTTPDeviceConnection.h"
#include "devices/light/DeviceServices.h"
#include "devices/manager/DeviceInfoLog.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "devices/manager/FleetOperations.h"
#include "devices/pinger/DevicePinger.h"
#include "devices/products/DeviceFactory.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "usb/browser/USBDeviceBrowser.h"
#include "usb/hid/USBDevice.h"

#include <algorithm>
#include <utility>

namespace {

bool isDefaultVisible(const LightDevice& device)
{
    return !device.hidden() && device.reachable();
}

std::optional<QString> txtId(const NetService& service)
{
    std::optional<QString> id = service.txtRecordValue(QStringLiteral("id"));
    return id && !id->isEmpty() ? id : std::nullopt;
}

} // namespace

DeviceManager::DeviceManager(DeviceServices& services, QObject* parent)
    : DeviceManager(
          services, [&services] { return std::make_unique<AvahiServiceDiscovery>(services.clock); }, parent)
{
}

DeviceManager::DeviceManager(DeviceServices& services, const ServiceDiscoveryFactory& makeServiceDiscovery,
                             QObject* parent)
    : QObject(parent), m_services(services), m_updateTimer(services.clock, services.preferences),
      m_clients(services.notificationCenter), m_knownLights(services.preferences),
      m_usb(
          services.notificationCenter, *this,
          [this](std::shared_ptr<USBDevice> usbDevice) { return makeUSBDevice(std::move(usbDevice)); },
          [this](const QPointer<LightDevice>& device) { m_devices.forget(device); }),
      m_devices(*this, {[this] { emit devicesAboutToChange(); }, [this] { emit devicesChanged(); },
                        [this](LightDevice* device) { notifyDeviceDidConnect(device); },
                        [this](LightDevice* device) { notifyDeviceDidDisconnect(device); },
                        [this](const LightDevice* device) { return isFound(device); }}),
      m_deviceFilter(isDefaultVisible), m_deviceSortDescriptors{{QStringLiteral("name"), true, true}}
{
    // Lights announce themselves under either type; the empty domain is the default one.
    for (const QString& type : {QStringLiteral("_hap._tcp."), QStringLiteral("_vlb._tcp.")}) {
        m_bonjourBrowsers.push_back(
            std::make_unique<BonjourBrowser>(type, QString(), services.clock, makeServiceDiscovery()));
    }
}

DeviceManager::~DeviceManager()
{
    // The lights made here report to this object while they go; let them go while it is still whole.
    m_foundDevices.clear();
    m_leavingDevices.clear();
    m_devices.clear();
    qDeleteAll(findChildren<LightDevice*>(Qt::FindDirectChildrenOnly));
}

void DeviceManager::start()
{
    if (isStarted()) {
        LD_LOG(Default, General, QStringLiteral("device manager already started"));
        return;
    }
    LD_LOG(Default, General, QStringLiteral("will start device manager"));

    for (LightDevice* device : devices()) {
        // Reachability checks come back after a stop.
        if (DevicePinger* pinger = device->pinger()) {
            pinger->start();
        }
        // Whatever was changed while the lights were not controlled (the interface keeps its rows from it, other
        // windows may not) stays unsent: the light may have been changed by hand since, and a change that goes out
        // minutes after it was made switches the light unexpectedly. The light's next report shows it as it is.
        device->discardUnsentChanges();
    }
    for (const auto& browser : m_bonjourBrowsers) {
        browser->setDelegate(this);
        browser->start();
    }

    m_updateTimer.start([this] { updateDevices(); });
    m_usb.start();
    emit startedChanged(true);
}

void DeviceManager::stop()
{
    if (!isStarted()) {
        LD_LOG(Default, General, QStringLiteral("device manager already stopped"));
        return;
    }
    LD_LOG(Default, General, QStringLiteral("will stop device manager"));
    m_updateTimer.stop();
    // The secure channels end with a normal closure, also those of lights still initialising; the next request of
    // a light makes its channel anew.
    for (LightDevice* device : devices()) {
        if (DevicePinger* pinger = device->pinger()) {
            pinger->stop();
        }
        device->closeWebSocketConnection();
    }
    for (const FoundDevice& found : m_foundDevices) {
        if (found.device) {
            found.device->closeWebSocketConnection();
        }
    }
    for (const auto& browser : m_bonjourBrowsers) {
        browser->stop();
    }
    // The browsers forget their services: a new start finds every light anew.
    m_setAsideServices.clear();
    m_leavingDevices.clear();
    m_usb.stop();
    emit startedChanged(false);
}

QList<LightDevice*> DeviceManager::visibleDevices() const
{
    QList<LightDevice*> result;
    for (LightDevice* device : devices()) {
        if (m_deviceFilter(*device)) {
            result.append(device);
        }
    }
    return result;
}

QList<LightDevice*> DeviceManager::sortedVisibleDevices() const
{
    return DeviceSortDescriptor::sorted(visibleDevices(), m_deviceSortDescriptors);
}

void DeviceManager::setDeviceFilter(DeviceFilter filter)
{
    m_deviceFilter = filter ? std::move(filter) : DeviceFilter(isDefaultVisible);
}

void DeviceManager::togglePowerForAllDevices()
{
    FleetOperations::togglePower(visibleDevices(), m_services.notificationCenter);
}

bool DeviceManager::shouldTurnAllLightsOn() const
{
    return FleetOperations::shouldTurnAllLightsOn(visibleDevices());
}

void DeviceManager::turnAllDevicesOff(std::function<void()> completionHandler)
{
    FleetOperations::turnAllOff(visibleDevices(), std::move(completionHandler));
}

void DeviceManager::unhideAll()
{
    for (LightDevice* device : devices()) {
        device->setHidden(false);
    }
    m_services.preferences.setValue(DefaultsKey::hiddenDeviceIdentifiers, QVariant());
}

QList<BonjourBrowser*> DeviceManager::bonjourBrowsers() const
{
    QList<BonjourBrowser*> browsers;
    for (const auto& browser : m_bonjourBrowsers) {
        browsers.append(browser.get());
    }
    return browsers;
}

bool DeviceManager::bonjourBrowserDidAddService(BonjourBrowser&, const NetService& service)
{
    std::unique_ptr<LightDevice> made = DeviceFactory::device(service, *this);
    if (made == nullptr) {
        return false;
    }
    LightDevice* device = made.release();
    device->setParent(this);

    // The same light announced again (under another name, or by its other service type) carries the same "id": an
    // earlier entry whose light never came up is set aside. Any device can claim any "id", though: a listed light
    // keeps its entry (dropping it would leave it listed after its service went), and the newcomer is judged by its
    // serial number like any other light once it has initialised; should that differ from its id, what it set
    // aside is taken up again (checkIdClaim).
    if (const std::optional<QString> id = txtId(service)) {
        const FoundDevice* earlier = earlierClaimOf(service, *id);
        if (earlier != nullptr && !m_devices.contains(earlier->device)) {
            LD_LOG(Debug, General,
                   QStringLiteral("%1 carries the id %2 of %3, which is set aside")
                       .arg(service.name(), *id, earlier->service.name()));
            if (m_setAsideServices.size() < maximumSetAside) {
                m_setAsideServices.push_back(earlier->service);
            }
            eraseFoundDevice(*earlier);
        } else if (earlier != nullptr) {
            LD_LOG(Info, General,
                   QStringLiteral("%1 carries the id %2 of the listed light %3, which keeps its place")
                       .arg(service.name(), *id, earlier->device->description()));
        }
    }

    if (const FoundDevice* same = m_foundDevices.find(service)) {
        eraseFoundDevice(*same);
    }
    m_foundDevices.append({service, device, txtId(service)});
    return true;
}

void DeviceManager::bonjourBrowserDidRemoveService(BonjourBrowser&, const NetService& service)
{
    public_os_log(LogCategory::General, LogLevel::Debug,
                  QStringLiteral("bonjourBrowserDidRemoveService(_:service:) %1").arg(service.name()));
    std::erase(m_setAsideServices, service);
    removeDevice(service);
}

void DeviceManager::bonjourBrowserWillRemoveService(BonjourBrowser&, const NetService& service)
{
    LightDevice* device = foundDevice(service);
    if (device == nullptr) {
        return;
    }
    // A light whose service went usually went with it, and one of a stream of lights that each come for a second is
    // never fetched from again: its idle connection would only weigh on every turn of the event loop until the
    // removal. Changes made meanwhile still go out, each on a connection of its own.
    m_leavingDevices.insert(device);
    if (HTTPDeviceConnection* connection = device->httpConnection()) {
        connection->closeKeptConnection();
    }
    if (DevicePinger* pinger = device->pinger()) {
        pinger->stop();
    }
}

void DeviceManager::bonjourBrowserDidKeepService(BonjourBrowser&, const NetService& service)
{
    LightDevice* device = foundDevice(service);
    if (device == nullptr || !m_leavingDevices.remove(device)) {
        return;
    }
    if (DevicePinger* pinger = device->pinger(); pinger != nullptr && isStarted()) {
        pinger->start();
    }
}

void DeviceManager::bonjourBrowserDidUpdateServiceAddresses(BonjourBrowser&, const NetService& service)
{
    if (LightDevice* device = foundDevice(service)) {
        device->reachAt(service.addresses());
    }
}

bool DeviceManager::bonjourBrowserIsKnownService(BonjourBrowser&, const NetService& service)
{
    return m_knownLights.wasSeenBefore(service.name());
}

bool DeviceManager::bonjourBrowserHasGivenUpService(BonjourBrowser&, const NetService& service)
{
    const LightDevice* device = foundDevice(service);
    return device == nullptr || !device->reachable() || (!device->initializing() && !m_devices.contains(device));
}

DeviceManager::FoundDevice* DeviceManager::earlierClaimOf(const NetService& service, const QString& id)
{
    const auto claim =
        std::find_if(m_foundDevices.begin(), m_foundDevices.end(), [&id, &service](const FoundDevice& f) {
            if (f.id != id || f.service == service) {
                return false;
            }
            // A light is known by the serial number it reports: once that is another, its id claims nothing.
            const AccessoryInfo* info = f.device ? f.device->currentAccessoryInfo() : nullptr;
            return info == nullptr || info->serialNumber() == id;
        });
    return claim != m_foundDevices.end() ? &*claim : nullptr;
}

void DeviceManager::checkIdClaim(const LightDevice& device)
{
    const std::optional<NetService>& service = device.bonjourService();
    const AccessoryInfo* info = device.currentAccessoryInfo();
    const std::optional<QString> id = service ? txtId(*service) : std::nullopt;
    if (!id || info == nullptr || info->serialNumber() == *id) {
        return;
    }
    std::vector<NetService> claimed;
    std::erase_if(m_setAsideServices, [&id, &claimed](const NetService& setAside) {
        if (txtId(setAside) != id) {
            return false;
        }
        claimed.push_back(setAside);
        return true;
    });
    for (const NetService& setAside : claimed) {
        LD_LOG(Info, General,
               QStringLiteral("%1 reports the serial number %2, not its id %3: %4 is taken up again")
                   .arg(service->name(), info->serialNumber(), *id, setAside.name()));
        for (const auto& browser : m_bonjourBrowsers) {
            browser->resolveAgain(setAside);
        }
    }
}

void DeviceManager::removeDevice(const NetService& key)
{
    const FoundDevice* found = m_foundDevices.find(key);
    if (found == nullptr) {
        return;
    }
    const QPointer<LightDevice> device = found->device;
    m_leavingDevices.remove(device.data());
    m_foundDevices.erase(key);
    m_devices.forget(device);
}

void DeviceManager::nameReturningLight(const QString& serialNumber, const QString& name)
{
    m_returningNames.keep(serialNumber, name);
    for (LightDevice* device : devices()) {
        m_returningNames.giveTo(*device);
    }
}

void DeviceManager::setUSBBrowser(std::unique_ptr<USBDeviceBrowser> browser)
{
    if (isStarted()) {
        qFatal("the USB browser of a running device manager cannot be replaced");
    }
    m_usb.setBrowser(std::move(browser));
}

std::unique_ptr<LightDevice> DeviceManager::makeUSBDevice(std::shared_ptr<USBDevice> usbDevice)
{
    return DeviceFactory::device(std::move(usbDevice), *this);
}

LightDevice* DeviceManager::foundDevice(const NetService& key) const
{
    const FoundDevice* found = m_foundDevices.find(key);
    return found != nullptr ? found->device.data() : nullptr;
}

bool DeviceManager::pollingSkipped()
{
    if (!m_clients.anyNeedsDeviceUpdates()) {
        return true;
    }
    DeviceManagerDelegate* const current = delegate();
    return current != nullptr && !current->canPollDevices(*this);
}

void DeviceManager::updateDevices()
{
    const bool skipPolling = pollingSkipped();
    // A snapshot: a light that joins during the tick is first seen in the next one.
    const QList<QPointer<LightDevice>> snapshot = m_devices.entries();
    for (const auto& device : snapshot) {
        if (device == nullptr) {
            continue;
        }
        // A light that sent something (or is busy) is not polled in this tick, nor one whose service went.
        if (!device->sendDataToDevicesIfNeeded() && !skipPolling && device != nullptr &&
            !m_leavingDevices.contains(device.data())) {
            device->receiveDataFromDevicesIfNeeded();
        }
    }
}

void DeviceManager::deviceInitialized(LightDevice* device)
{
    m_devices.deviceInitialized(device);
    if (m_devices.contains(device)) {
        // A light found again takes the name the user gave it while it had no object.
        m_returningNames.giveTo(*device);
        if (device->bonjourService()) {
            m_knownLights.recordListed(device->bonjourService()->name());
        }
    }
    checkIdClaim(*device);
}

bool DeviceManager::isFound(const LightDevice* device) const
{
    const auto holds = [device](const auto& entry) { return entry.device == device; };
    return std::any_of(m_foundDevices.begin(), m_foundDevices.end(), holds) || m_usb.holds(device);
}

void DeviceManager::eraseFoundDevice(const FoundDevice& entry)
{
    const QPointer<LightDevice> device = entry.device;
    m_leavingDevices.remove(device.data());
    m_foundDevices.erase(NetService(entry.service));
    m_devices.releaseIfUnused(device);
}

void DeviceManager::deviceReachabilityDidChange(LightDevice* device, bool reachable)
{
    if (reachable) {
        notifyDeviceDidConnect(device);
        return;
    }
    if (const auto& service = device->bonjourService()) {
        for (const auto& browser : m_bonjourBrowsers) {
            if (browser->resolvedServices().contains(*service)) {
                public_os_file_log(LogCategory::General, LogLevel::Debug, __FILE__, __LINE__,
                                   "velbrinServiceNotReachable(_:)",
                                   QStringLiteral("Resolved service %1 not reachable").arg(service->name()));
            }
        }
    }
    notifyDeviceDidDisconnect(device);
    m_devices.deviceBecameUnreachable(device);
}

void DeviceManager::deviceDidHide(LightDevice* device)
{
    notifyDeviceDidDisconnect(device);
}

void DeviceManager::deviceDidUnhide(LightDevice* device)
{
    notifyDeviceDidConnect(device);
}

bool DeviceManager::shouldDownloadBluetoothPairing(LightDevice* device)
{
    return m_clients.anyShouldDownloadBluetoothPairing(device);
}

bool DeviceManager::shouldLinkAccessoryControls()
{
    DeviceManagerDelegate* const current = delegate();
    return current != nullptr && current->shouldLinkAccessoryControls(*this);
}

void DeviceManager::notifyDeviceDidConnect(LightDevice* device)
{
    report(DeviceEvent::deviceDidConnect, device);
    DeviceInfoLog::write(*device);
}

void DeviceManager::notifyDeviceDidDisconnect(LightDevice* device)
{
    report(DeviceEvent::deviceDidDisconnect, device);
}

void DeviceManager::report(DeviceEvent event, LightDevice* device)
{
    m_clients.report(event, device, this);
}
