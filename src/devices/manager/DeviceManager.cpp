#include "devices/manager/DeviceManager.h"

#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowser.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/DeviceServices.h"
#include "devices/manager/DeviceEvents.h"
#include "devices/manager/DeviceManagerClient.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "devices/pinger/DevicePinger.h"
#include "devices/products/DeviceFactory.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "usb/browser/USBDeviceBrowser.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Ticks closer together than this only burn time: the lights cannot answer that fast.
constexpr double minimumUpdateInterval = 0.02;
// Keeps the timer's millisecond count within range for any stored number.
constexpr double maximumUpdateInterval = 24.0 * 60.0 * 60.0;

// The interval the user set, within the range the tick can run at. A broken value is corrected and logged rather
// than ending the program: the user can set it.
double updateIntervalFromDefaults(const Preferences& preferences)
{
    const double stored = preferences.doubleValue(DefaultsKey::devicesUpdateTimerInterval);
    // An interval of 0.01 s or less (or no number at all) would flood the lights with ticks.
    if (!(stored > 0.01)) {
        LD_LOG(Error, General,
               QStringLiteral("device update time interval too short (%1 s), using %2 s")
                   .arg(stored)
                   .arg(minimumUpdateInterval));
        return minimumUpdateInterval;
    }
    if (stored > maximumUpdateInterval) {
        LD_LOG(Error, General,
               QStringLiteral("device update time interval too long (%1 s), using %2 s")
                   .arg(stored)
                   .arg(maximumUpdateInterval));
        return maximumUpdateInterval;
    }
    return stored;
}

std::optional<QString> serialNumber(const LightDevice* device)
{
    if (device == nullptr || device->currentAccessoryInfo() == nullptr) {
        return std::nullopt;
    }
    return device->currentAccessoryInfo()->serialNumber();
}

bool isDefaultVisible(const LightDevice& device)
{
    return !device.hidden() && device.reachable();
}

// Counts the lights of one all-off run down and calls the handler when the last one is done. A light's share
// counts as done when its completion runs, or when the completion is dropped without running (the light went away
// with its upload in flight), so the handler is called exactly once whatever happens to the lights.
class AllOffCountdown final {
public:
    AllOffCountdown(qsizetype pending, std::function<void()> handler)
        : m_pending(pending), m_handler(std::move(handler))
    {
    }

    void countDown()
    {
        if (--m_pending == 0 && m_handler) {
            std::exchange(m_handler, nullptr)();
        }
    }

    // The completion of one light.
    static std::function<void()> completion(const std::shared_ptr<AllOffCountdown>& countdown)
    {
        auto share = std::make_shared<Share>(countdown);
        return [share] { share->done(); };
    }

private:
    // One light's part of the countdown: counted once, when done or else when dropped.
    class Share final {
    public:
        explicit Share(std::shared_ptr<AllOffCountdown> countdown) : m_countdown(std::move(countdown)) {}
        ~Share() { done(); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share(Share&&) = delete;
        Share& operator=(Share&&) = delete;

        void done()
        {
            if (!std::exchange(m_done, true)) {
                m_countdown->countDown();
            }
        }

    private:
        std::shared_ptr<AllOffCountdown> m_countdown;
        bool m_done = false;
    };

    qsizetype m_pending;
    std::function<void()> m_handler;
};

} // namespace

DeviceManager::DeviceManager(DeviceServices& services, QObject* parent)
    : DeviceManager(
          services, [&services] { return std::make_unique<AvahiServiceDiscovery>(services.clock); }, parent)
{
}

DeviceManager::DeviceManager(DeviceServices& services, const ServiceDiscoveryFactory& makeServiceDiscovery,
                             QObject* parent)
    : QObject(parent), m_services(services),
      m_devicesUpdateTimerInterval(updateIntervalFromDefaults(services.preferences)),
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
    m_devices.clear();
    m_waitingDevices.clear();
    qDeleteAll(findChildren<LightDevice*>(Qt::FindDirectChildrenOnly));
}

void DeviceManager::start()
{
    if (m_updateTimer != nullptr) {
        LD_LOG(Default, General, QStringLiteral("device manager already started"));
        return;
    }
    LD_LOG(Default, General, QStringLiteral("will start device manager"));

    // Reachability checks come back after a stop.
    for (LightDevice* device : devices()) {
        if (DevicePinger* pinger = device->pinger()) {
            pinger->start();
        }
    }
    for (const auto& browser : m_bonjourBrowsers) {
        browser->setDelegate(this);
        browser->start();
    }

    m_updateTimer = m_services.clock.createTimer(Timer::Mode::repeating);
    connect(m_updateTimer.get(), &Timer::timeout, this, &DeviceManager::updateDevices);
    m_updateTimer->start(
        std::max(Clock::Milliseconds(std::llround(m_devicesUpdateTimerInterval * 1000.0)), Clock::Milliseconds(1)));
    startUSBBrowser();
}

void DeviceManager::stop()
{
    if (m_updateTimer == nullptr) {
        LD_LOG(Default, General, QStringLiteral("device manager already stopped"));
        return;
    }
    LD_LOG(Default, General, QStringLiteral("will stop device manager"));
    m_updateTimer.reset();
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
    stopUSBBrowser();
}

bool DeviceManager::isStarted() const
{
    return m_updateTimer != nullptr;
}

void DeviceManager::addClient(DeviceManagerClient& client)
{
    std::erase_if(m_clients, [](const std::weak_ptr<DeviceManagerClient>& entry) { return entry.expired(); });
    const bool known = std::any_of(m_clients.begin(), m_clients.end(),
                                   [&client](const auto& entry) { return entry.lock().get() == &client; });
    if (!known) {
        m_clients.push_back(client.weakReference());
    }
}

void DeviceManager::removeClient(DeviceManagerClient& client)
{
    std::erase_if(m_clients, [&client](const std::weak_ptr<DeviceManagerClient>& entry) {
        const auto held = entry.lock();
        return held == nullptr || held.get() == &client;
    });
}

void DeviceManager::setDelegate(DeviceManagerDelegate* delegate)
{
    m_delegate = delegate != nullptr ? delegate->weakReference() : std::weak_ptr<DeviceManagerDelegate>();
}

DeviceManagerDelegate* DeviceManager::delegate() const
{
    return m_delegate.lock().get();
}

QList<LightDevice*> DeviceManager::devices() const
{
    QList<LightDevice*> result;
    result.reserve(m_devices.size());
    for (const auto& device : m_devices) {
        if (device != nullptr) {
            result.append(device);
        }
    }
    return result;
}

QList<LightDevice*> DeviceManager::visibleDevices() const
{
    QList<LightDevice*> result;
    for (const auto& device : m_devices) {
        if (device != nullptr && m_deviceFilter(*device)) {
            result.append(device);
        }
    }
    return result;
}

void DeviceManager::setDeviceFilter(DeviceFilter filter)
{
    m_deviceFilter = filter ? std::move(filter) : DeviceFilter(isDefaultVisible);
}

void DeviceManager::togglePowerForAllDevices()
{
    const bool target = shouldTurnAllLightsOn();
    QList<LightDevice*> switching = visibleDevices();
    switching.removeIf([target](const LightDevice* device) { return device->powerOn() == target; });
    for (LightDevice* device : switching) {
        device->setPowerOn(target);
        m_services.notificationCenter.post(DeviceNotifications::lightsDidSwitch, device);
    }
}

bool DeviceManager::shouldTurnAllLightsOn() const
{
    const QList<LightDevice*> visible = visibleDevices();
    const auto lit = std::count_if(visible.begin(), visible.end(), [](const LightDevice* d) { return d->powerOn(); });
    return visible.size() / 2 >= lit;
}

void DeviceManager::turnAllDevicesOff(std::function<void()> completionHandler)
{
    const QList<LightDevice*> lights = visibleDevices();
    if (lights.isEmpty()) {
        completionHandler();
        return;
    }
    const auto countdown = std::make_shared<AllOffCountdown>(lights.size(), std::move(completionHandler));
    for (LightDevice* light : lights) {
        LightValues* values = light->currentLightValues();
        if (values != nullptr && values->lightIsOn()) {
            values->setLightIsOn(false);
            light->requestSetLightValues(AllOffCountdown::completion(countdown));
        } else {
            countdown->countDown();
        }
    }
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
    // earlier entry whose light never came up stops being a found light. Any device can claim any "id", though: a
    // listed light keeps its entry (dropping it would leave it listed after its service went), and the newcomer is
    // judged by its serial number like any other light once it has initialised.
    const std::optional<QString> id = service.txtRecordValue(QStringLiteral("id"));
    if (id.has_value() && !id->isEmpty()) {
        const auto earlier =
            std::find_if(m_foundDevices.begin(), m_foundDevices.end(), [&id, &service](const FoundDevice& f) {
                return !(f.service == service) && f.service.txtRecordValue(QStringLiteral("id")) == id;
            });
        if (earlier != m_foundDevices.end() && !m_devices.contains(earlier->device)) {
            eraseFoundDevice(earlier);
        } else if (earlier != m_foundDevices.end()) {
            LD_LOG(Info, General,
                   QStringLiteral("%1 carries the id %2 of the listed light %3, which keeps its place")
                       .arg(service.name(), *id, earlier->device->description()));
        }
    }

    const auto same = std::find_if(m_foundDevices.begin(), m_foundDevices.end(),
                                   [&service](const FoundDevice& found) { return found.service == service; });
    if (same != m_foundDevices.end()) {
        eraseFoundDevice(same);
    }
    m_foundDevices.push_back({service, device});
    return true;
}

void DeviceManager::bonjourBrowserDidRemoveService(BonjourBrowser&, const NetService& service)
{
    LD_LOG(Debug, General,
           QStringLiteral("%1 %2").arg(QStringLiteral("bonjourBrowserDidRemoveService(_:service:)"), service.name()));
    removeDevice(service);
}

void DeviceManager::removeDevice(const NetService& key)
{
    const auto found = std::find_if(m_foundDevices.begin(), m_foundDevices.end(),
                                    [&key](const FoundDevice& entry) { return entry.service == key; });
    if (found == m_foundDevices.end()) {
        return;
    }
    const QPointer<LightDevice> device = found->device;
    m_foundDevices.erase(found);
    forgetDevice(device);
}

void DeviceManager::forgetDevice(const QPointer<LightDevice>& device)
{
    if (device == nullptr) {
        return;
    }
    emit devicesAboutToChange();
    m_devices.removeAll(device);
    emit devicesChanged();
    m_waitingDevices.removeAll(device);
    notifyDeviceDidDisconnect(device);
    if (const auto serial = serialNumber(device)) {
        placeWaitingDevices(*serial);
    }
    releaseIfUnused(device);
}

LightDevice* DeviceManager::foundDevice(const NetService& key) const
{
    const auto found = std::find_if(m_foundDevices.begin(), m_foundDevices.end(),
                                    [&key](const FoundDevice& entry) { return entry.service == key; });
    return found != m_foundDevices.end() ? found->device.data() : nullptr;
}

bool DeviceManager::pollingSkipped()
{
    const auto snapshot = clients();
    const bool needed = std::any_of(snapshot.begin(), snapshot.end(), [](const auto& entry) {
        const auto client = entry.lock();
        return client != nullptr && client->needsDeviceUpdates();
    });
    if (!needed) {
        return true;
    }
    DeviceManagerDelegate* const current = delegate();
    return current != nullptr && !current->canPollDevices(*this);
}

void DeviceManager::updateDevices()
{
    const bool skipPolling = pollingSkipped();
    // A snapshot: a light that joins during the tick is first seen in the next one.
    const QList<QPointer<LightDevice>> snapshot = m_devices;
    for (const auto& device : snapshot) {
        if (device == nullptr) {
            continue;
        }
        // A light that sent something (or is busy) is not polled in this tick.
        if (!device->sendDataToDevicesIfNeeded() && !skipPolling && device != nullptr) {
            device->receiveDataFromDevicesIfNeeded();
        }
    }
}

void DeviceManager::deviceInitialized(LightDevice* device)
{
    LD_LOG(Debug, General, QStringLiteral("%1 %2").arg(QStringLiteral("deviceInitialized(_:)"), device->name()));
    m_waitingDevices.removeAll(device);
    placeDevice(device);
}

void DeviceManager::placeDevice(LightDevice* device)
{
    const std::optional<QString> serial = serialNumber(device);
    const auto position = std::find_if(m_devices.begin(), m_devices.end(), [&serial](const auto& entry) {
        const auto listed = serialNumber(entry);
        return serial.has_value() && listed.has_value() && *listed == *serial;
    });

    if (position == m_devices.end()) {
        emit devicesAboutToChange();
        m_devices.append(device);
        emit devicesChanged();
        notifyDeviceDidConnect(device);
        return;
    }

    LightDevice* const listed = *position;
    if (listed != device && listed->reachable()) {
        // Two objects for one light (found twice, or announced again before the old object noticed it moved):
        // the listed one still answers, so it keeps its place. The new one takes over once the listed one becomes
        // unreachable or goes away.
        LD_LOG(Info, General,
               QStringLiteral("%1 has the serial number %2 of the reachable light %3, which stays listed")
                   .arg(device->description(), *serial, listed->description()));
        m_waitingDevices.append(device);
        return;
    }

    const bool announce = listed == device || device->reachable();
    emit devicesAboutToChange();
    *position = device;
    emit devicesChanged();
    if (listed != device) {
        releaseIfUnused(listed);
    }
    if (announce) {
        notifyDeviceDidConnect(device);
    }
}

void DeviceManager::placeWaitingDevices(const QString& serialNumber)
{
    const QList<QPointer<LightDevice>> waiting = m_waitingDevices;
    for (const auto& device : waiting) {
        if (device != nullptr && m_waitingDevices.contains(device) && ::serialNumber(device) == serialNumber) {
            m_waitingDevices.removeAll(device);
            placeDevice(device);
        }
    }
}

void DeviceManager::releaseIfUnused(LightDevice* device)
{
    if (device == nullptr || device->parent() != this || m_devices.contains(device)) {
        return;
    }
    if (device->isAwaitingRestart()) {
        // Its firmware updater waits for it to come back (as a new object when it is attached by USB); the light
        // goes once the wait has ended.
        connect(
            device, &LightDevice::awaitingRestartChanged, this,
            [this, light = QPointer<LightDevice>(device)] { releaseIfUnused(light); }, Qt::SingleShotConnection);
        return;
    }
    if (!isFound(device)) {
        m_waitingDevices.removeAll(device);
        // Later: the light may be the one whose report is being handled right now.
        device->deleteLater();
    }
}

bool DeviceManager::isFound(const LightDevice* device) const
{
    const auto holds = [device](const auto& entry) { return entry.device == device; };
    return std::any_of(m_foundDevices.begin(), m_foundDevices.end(), holds) ||
           std::any_of(m_foundUSBDevices.begin(), m_foundUSBDevices.end(), holds);
}

void DeviceManager::eraseFoundDevice(std::vector<FoundDevice>::iterator entry)
{
    const QPointer<LightDevice> device = entry->device;
    m_foundDevices.erase(entry);
    releaseIfUnused(device);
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
    // Unlisted and unreachable: it reports its initialisation again once it is back.
    m_waitingDevices.removeAll(device);
    if (const auto serial = serialNumber(device); serial.has_value() && m_devices.contains(device)) {
        placeWaitingDevices(*serial);
    }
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
    for (const auto& entry : clients()) {
        const auto client = entry.lock();
        if (client != nullptr && client->shouldDownloadBluetoothPairing(device)) {
            return true;
        }
    }
    return false;
}

bool DeviceManager::shouldLinkAccessoryControls()
{
    DeviceManagerDelegate* const current = delegate();
    return current != nullptr && current->shouldLinkAccessoryControls(*this);
}

void DeviceManager::notifyDeviceDidConnect(LightDevice* device)
{
    report(DeviceEvent::deviceDidConnect, device);
    logDeviceInfo(device);
}

void DeviceManager::notifyDeviceDidDisconnect(LightDevice* device)
{
    report(DeviceEvent::deviceDidDisconnect, device);
}

void DeviceManager::report(DeviceEvent event, LightDevice* device)
{
    const DeviceEvents::Row& row = DeviceEvents::row(event);
    QObject* const object =
        row.object == DeviceEvents::Object::managerAndUserInfo ? static_cast<QObject*>(this) : device;
    QVariantMap userInfo;
    if (row.object != DeviceEvents::Object::light) {
        userInfo.insert(DeviceNotifications::deviceKey, QVariant::fromValue(device));
    }
    // Observers first, then the clients, all before this returns: everyone sees the light in the reported state.
    m_services.notificationCenter.post(row.notification, object, userInfo);
    for (const auto& entry : clients()) {
        if (const auto client = entry.lock()) {
            client->deviceEvent(event, device);
        }
    }
}

void DeviceManager::logDeviceInfo(LightDevice* device) const
{
    const auto line = [](const QString& text) { public_os_log(LogCategory::DeviceInfo, LogLevel::Info, text); };
    line(QStringLiteral("Product     : %1").arg(device->typeName()));
    line(QStringLiteral("Display Name: %1").arg(device->name()));
    if (const AccessoryInfo* info = device->currentAccessoryInfo()) {
        line(QStringLiteral("Serial      : %1").arg(info->serialNumber()));
        if (info->wifiInfo() != nullptr && info->wifiInfo()->frequencyMHz().has_value()) {
            const double gigahertz = *info->wifiInfo()->frequencyMHz() / 1000.0;
            line(QStringLiteral("Wi-Fi       : %1 GHz").arg(gigahertz, 0, 'f', 1));
        }
    }
    line(QStringLiteral("Firmware    : %1").arg(device->firmwareDisplayVersion()));
    const QString connection = device->usbDevice() ? QStringLiteral("USB") : QStringLiteral("HTTP");
    line(QStringLiteral("Connection  : %1").arg(connection));
    if (const auto address = device->ipAddress()) {
        line(QStringLiteral("Path        : %1").arg(*address));
    }
}

std::vector<std::weak_ptr<DeviceManagerClient>> DeviceManager::clients() const
{
    std::erase_if(m_clients, [](const std::weak_ptr<DeviceManagerClient>& entry) { return entry.expired(); });
    return m_clients;
}
