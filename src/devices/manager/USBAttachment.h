#pragma once

#include "platform/NotificationCenter.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class LightDevice;
class USBDevice;
class USBDeviceBrowser;

// The device manager's USB side. While started, the browser watches for the lights' HID devices
// (USBDeviceBrowser::lightDeviceInfos()); an attached light gets a light object, kept under its USBDevice and made
// reachable at once, which starts its initialisation; an unplugged one is handed back to the manager to forget. The
// browser's notifications are observed only while it runs, and only those of this browser. Main thread only.
class USBAttachment final {
public:
    // The light of a class of the product table for the USB device; nothing for a device of another product.
    using LightMaker = std::function<std::unique_ptr<LightDevice>(std::shared_ptr<USBDevice> usbDevice)>;
    // Takes a light that is no longer attached out of the manager's lists.
    using Forget = std::function<void(const QPointer<LightDevice>& device)>;

    // The lights made here become children of the owner, which outlives this object, as does the centre.
    USBAttachment(NotificationCenter& notificationCenter, QObject& owner, LightMaker makeLight, Forget forget);
    ~USBAttachment();
    USBAttachment(const USBAttachment&) = delete;
    USBAttachment& operator=(const USBAttachment&) = delete;
    USBAttachment(USBAttachment&&) = delete;
    USBAttachment& operator=(USBAttachment&&) = delete;

    // The browser, made on first use over the system's HID devices.
    USBDeviceBrowser& browser();
    void setBrowser(std::unique_ptr<USBDeviceBrowser> browser);
    void start();
    void stop();

    // "USBDeviceConnected" and "USBDeviceDisconnected" of this browser; any other name is logged and changes
    // nothing.
    void handleNotification(const NotificationCenter::Notification& notification);
    // Forgets the light found under the USB device (equal: same location, vendor and product).
    void remove(const USBDevice& key);
    LightDevice* found(const USBDevice& key) const;
    bool holds(const LightDevice* device) const;

private:
    struct FoundUSBDevice {
        std::shared_ptr<USBDevice> key;
        QPointer<LightDevice> device;
    };

    void addObservers();
    void removeObservers();
    void deviceConnected(const NotificationCenter::Notification& notification);
    void deviceDisconnected(const NotificationCenter::Notification& notification);
    std::vector<FoundUSBDevice>::const_iterator find(const USBDevice& key) const;

    NotificationCenter& m_notificationCenter;
    QObject& m_owner;
    LightMaker m_makeLight;
    Forget m_forget;
    std::unique_ptr<USBDeviceBrowser> m_browser;
    QList<int> m_observers;
    std::vector<FoundUSBDevice> m_found;
};
