// The device manager's USB side: the browser over the lights' HID devices, and a light object for every attached
// light, kept under its USBDevice until it is unplugged.

#include "devices/manager/DeviceManager.h"

#include "devices/light/DeviceServices.h"
#include "devices/products/DeviceFactory.h"
#include "foundation/logging/Logger.h"
#include "platform/MainThread.h"
#include "usb/browser/USBDeviceBrowser.h"
#include "usb/hid/USBDevice.h"
#include "usb/hid/UdevHidBrowser.h"

#include <algorithm>

// Makes the default browser on first use, unless setUSBBrowser() has put one in place. The browser
// and its HID backend get the same list of device infos.
USBDeviceBrowser& DeviceManager::usbBrowser()
{
    if (!m_usbBrowser) {
        const QList<USBDeviceInfo> infos = USBDeviceBrowser::lightDeviceInfos();
        m_usbBrowser = std::make_unique<USBDeviceBrowser>(infos, std::make_unique<UdevHidBrowser>(infos),
                                                          m_services.notificationCenter);
    }
    return *m_usbBrowser;
}

void DeviceManager::setUSBBrowser(std::unique_ptr<USBDeviceBrowser> browser)
{
    // The observers are registered for the current browser's address, so a swap while they are in
    // place would leave them tied to a destroyed object.
    if (isStarted()) {
        qFatal("the USB browser of a running device manager cannot be replaced");
    }
    m_usbBrowser = std::move(browser);
}

void DeviceManager::startUSBBrowser()
{
    // A browser still running is stopped by its start and then reports the devices present anew.
    removeUSBObservers();
    // The observers go in before the start, so that lights reported during start() are heard. The
    // old ones were removed first, or a second start would handle each report twice.
    addUSBObservers();
    usbBrowser().start();
}

void DeviceManager::stopUSBBrowser()
{
    // With the observers gone first, whatever the browser posts while stopping no longer reaches
    // the manager, so the entries in m_foundUSBDevices stay.
    removeUSBObservers();
    if (m_usbBrowser) {
        m_usbBrowser->stop();
    }
}

void DeviceManager::addUSBObservers()
{
    // Only the manager's own browser is heard.
    for (const QString& name : {USBDeviceBrowser::deviceConnected, USBDeviceBrowser::deviceDisconnected}) {
        m_usbObservers.append(m_services.notificationCenter.addObserver(
            name, &usbBrowser(), this,
            [this](const NotificationCenter::Notification& notification) { usbDeviceNotification(notification); }));
    }
}

void DeviceManager::removeUSBObservers()
{
    for (const int token : std::as_const(m_usbObservers)) {
        m_services.notificationCenter.removeObserver(token);
    }
    // Forgetting the tokens makes a second call harmless: it finds nothing left to remove.
    m_usbObservers.clear();
}

void DeviceManager::usbDeviceNotification(const NotificationCenter::Notification& notification)
{
    MainThread::assertMainThread("DeviceManager::usbDeviceNotification");
    if (notification.name == USBDeviceBrowser::deviceConnected) {
        usbDeviceConnected(notification);
    } else if (notification.name == USBDeviceBrowser::deviceDisconnected) {
        usbDeviceDisconnected(notification);
    } else {
        LD_LOG(Default, General, QStringLiteral("unhandled notification %1").arg(notification.name));
    }
}

void DeviceManager::usbDeviceConnected(const NotificationCenter::Notification& notification)
{
    if (!m_usbBrowser || notification.object != m_usbBrowser.get()) {
        return;
    }
    const QVariant value = notification.userInfo.value(QStringLiteral("device"));
    // The exact type is required, so a missing entry or one of another type ends here instead of
    // being converted. A null pointer of the right type passes and is caught below.
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<USBDevice>>()) {
        return;
    }
    const auto usbDevice = value.value<std::shared_ptr<USBDevice>>();
    if (!usbDevice) {
        return;
    }
    // Made before the earlier light is removed: if the factory gives nothing, an existing entry
    // with an equal key is left as it was.
    std::unique_ptr<LightDevice> made = makeUSBDevice(usbDevice);
    if (!made) {
        return;
    }
    // An equal key is the same light seen again (plugged back in, or announced anew after a restart of the
    // browser): the earlier object's device is gone, so it goes too, and the new object takes over.
    removeDevice(*usbDevice);
    // Ownership passes from the unique pointer to the manager as QObject parent; the list entry
    // only refers to the light.
    LightDevice* device = made.release();
    device->setParent(this);
    m_foundUSBDevices.push_back({usbDevice, device});
    // Comes after the entry is stored, so that code reacting to the change can already find the
    // light through foundDevice().
    device->setReachable(true);
}

void DeviceManager::usbDeviceDisconnected(const NotificationCenter::Notification& notification)
{
    if (!m_usbBrowser || notification.object != m_usbBrowser.get()) {
        return;
    }
    const QVariant id = notification.userInfo.value(QStringLiteral("id"));
    if (id.metaType() != QMetaType::fromType<qint32>()) {
        return;
    }
    // A disconnection carries just the id, so the key is looked up by it. If a light stored under
    // id 7 has been replaced by an equal key with id 8, a late disconnection for 7 matches nothing
    // and the new light stays.
    const auto found =
        std::find_if(m_foundUSBDevices.begin(), m_foundUSBDevices.end(),
                     [id = id.value<qint32>()](const FoundUSBDevice& entry) { return entry.key->id() == id; });
    if (found != m_foundUSBDevices.end()) {
        removeDevice(*found->key);
    }
}

std::unique_ptr<LightDevice> DeviceManager::makeUSBDevice(std::shared_ptr<USBDevice> usbDevice)
{
    return DeviceFactory::device(std::move(usbDevice), *this);
}

void DeviceManager::removeDevice(const USBDevice& key)
{
    const auto found = findFoundUSBDevice(key);
    if (found == m_foundUSBDevices.end()) {
        return;
    }
    // Copied out because erasing invalidates the iterator. The key may belong to the entry being
    // erased, as when usbDeviceDisconnected() calls, so it must not be read after the erase
    // either.
    const QPointer<LightDevice> device = found->device;
    m_foundUSBDevices.erase(found);
    forgetDevice(device);
}

LightDevice* DeviceManager::foundDevice(const USBDevice& key) const
{
    const auto found = findFoundUSBDevice(key);
    return found != m_foundUSBDevices.end() ? found->device.data() : nullptr;
}

std::vector<DeviceManager::FoundUSBDevice>::const_iterator DeviceManager::findFoundUSBDevice(const USBDevice& key) const
{
    // Compares the devices by value, not by address, so a new USBDevice object for the same light
    // finds the earlier entry.
    return std::find_if(m_foundUSBDevices.begin(), m_foundUSBDevices.end(),
                        [&key](const FoundUSBDevice& entry) { return *entry.key == key; });
}
