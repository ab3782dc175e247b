/*
 * Turns the browser's connect and disconnect notifications into light objects and back. A connect
 * notification carries a USBDevice, from which the maker builds a light that is recorded in
 * m_found; a disconnect carries just an id, which is matched against the recorded devices. Entries
 * leave m_found through remove(), which hands the light to the forget callback. The observers
 * capture a raw this, so they are removed on destruction.
 */
#include "devices/manager/USBAttachment.h"

#include "devices/light/LightDevice.h"
#include "foundation/logging/Logger.h"
#include "platform/MainThread.h"
#include "usb/browser/USBDeviceBrowser.h"
#include "usb/hid/USBDevice.h"
#include "usb/hid/UdevHidBrowser.h"

#include <algorithm>

USBAttachment::USBAttachment(NotificationCenter& notificationCenter, QObject& owner, LightMaker makeLight,
                             Forget forget)
    : m_notificationCenter(notificationCenter), m_owner(owner), m_makeLight(std::move(makeLight)),
      m_forget(std::move(forget))
{
}

USBAttachment::~USBAttachment()
{
    removeObservers();
}

USBDeviceBrowser& USBAttachment::browser()
{
    if (!m_browser) {
        const QList<USBDeviceInfo> infos = USBDeviceBrowser::lightDeviceInfos();
        m_browser =
            std::make_unique<USBDeviceBrowser>(infos, std::make_unique<UdevHidBrowser>(infos), m_notificationCenter);
    }
    return *m_browser;
}

// Observers stay bound to the browser that was current when they were added, so one set after
// start() is heard from the next start() on.
void USBAttachment::setBrowser(std::unique_ptr<USBDeviceBrowser> browser)
{
    m_browser = std::move(browser);
}

void USBAttachment::start()
{
    // A browser still running is stopped by its start and then reports the devices present anew.
    removeObservers();
    // Observers go in before the browser starts, so that a device reported during its start is
    // already heard.
    addObservers();
    browser().start();
}

void USBAttachment::stop()
{
    removeObservers();
    // Tests the member instead of calling browser(), which would make a browser just to stop it.
    // m_found is left alone, so the lights outlast a stop.
    if (m_browser) {
        m_browser->stop();
    }
}

void USBAttachment::addObservers()
{
    // Only the manager's own browser is heard.
    for (const QString& name : {USBDeviceBrowser::deviceConnected, USBDeviceBrowser::deviceDisconnected}) {
        m_observers.append(m_notificationCenter.addObserver(
            name, &browser(), &m_owner,
            [this](const NotificationCenter::Notification& notification) { handleNotification(notification); }));
    }
}

void USBAttachment::removeObservers()
{
    for (const int token : std::as_const(m_observers)) {
        m_notificationCenter.removeObserver(token);
    }
    m_observers.clear();
}

void USBAttachment::handleNotification(const NotificationCenter::Notification& notification)
{
    MainThread::assertMainThread("DeviceManager::usbDeviceNotification");
    if (notification.name == USBDeviceBrowser::deviceConnected) {
        deviceConnected(notification);
    } else if (notification.name == USBDeviceBrowser::deviceDisconnected) {
        deviceDisconnected(notification);
    } else {
        LD_LOG(Default, General, QStringLiteral("unhandled notification %1").arg(notification.name));
    }
}

void USBAttachment::deviceConnected(const NotificationCenter::Notification& notification)
{
    // handleNotification() is public, so the sender is checked here as well as by the observers'
    // filter.
    if (!m_browser || notification.object != m_browser.get()) {
        return;
    }
    const QVariant value = notification.userInfo.value(QStringLiteral("device"));
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<USBDevice>>()) {
        return;
    }
    const auto usbDevice = value.value<std::shared_ptr<USBDevice>>();
    if (!usbDevice) {
        return;
    }
    // Made before the earlier entry is removed: when the maker returns nothing, an existing light
    // for the same device stays.
    std::unique_ptr<LightDevice> made = m_makeLight(usbDevice);
    if (!made) {
        return;
    }
    // An equal key is the same light seen again (plugged back in, or announced anew after a restart of the
    // browser): the earlier object's device is gone, so it goes too, and the new object takes over.
    remove(*usbDevice);
    // Ownership passes to the owner as QObject parent. m_found keeps a QPointer, which turns null
    // if the light is deleted elsewhere.
    LightDevice* device = made.release();
    device->setParent(&m_owner);
    m_found.push_back({usbDevice, device});
    device->setReachable(true);
}

void USBAttachment::deviceDisconnected(const NotificationCenter::Notification& notification)
{
    if (!m_browser || notification.object != m_browser.get()) {
        return;
    }
    const QVariant id = notification.userInfo.value(QStringLiteral("id"));
    if (id.metaType() != QMetaType::fromType<qint32>()) {
        return;
    }
    const auto found =
        std::find_if(m_found.begin(), m_found.end(),
                     [id = id.value<qint32>()](const FoundUSBDevice& entry) { return entry.key->id() == id; });
    if (found != m_found.end()) {
        remove(*found->key);
    }
}

void USBAttachment::remove(const USBDevice& key)
{
    const auto found = find(key);
    if (found == m_found.end()) {
        return;
    }
    // Copied because the erase destroys the entry. The key may live in that entry too
    // (deviceDisconnected() passes such a one), so it must not be read after the erase.
    const QPointer<LightDevice> device = found->device;
    m_found.erase(found);
    m_forget(device);
}

LightDevice* USBAttachment::found(const USBDevice& key) const
{
    const auto entry = find(key);
    // Null means either no entry or an entry whose light has already been deleted.
    return entry != m_found.end() ? entry->device.data() : nullptr;
}

bool USBAttachment::holds(const LightDevice* device) const
{
    return std::any_of(m_found.begin(), m_found.end(), [device](const auto& entry) { return entry.device == device; });
}

std::vector<USBAttachment::FoundUSBDevice>::const_iterator USBAttachment::find(const USBDevice& key) const
{
    return std::find_if(m_found.begin(), m_found.end(),
                        [&key](const FoundUSBDevice& entry) { return *entry.key == key; });
}
