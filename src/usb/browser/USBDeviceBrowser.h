#pragma once

#include "usb/hid/USBDeviceInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class HidBrowser;
class HidDevice;
class NotificationCenter;
class USBDevice;

// Watches for the lights' HID devices and turns every attachment, removal and input report into a notification of
// the default notification center, with this browser as the object:
//   "USBDeviceConnected"    "device": the new USBDevice (std::shared_ptr<USBDevice>)
//   "USBDeviceDisconnected" "id": the device's location identifier (qint32)
//   "USBDeviceDataReceived" "id": the location identifier (0 when it has none), "data": the report's bytes
// The HID browser finds the devices on its own thread ("com.trandel.usb-browser"); the notification center lives
// on the main thread, so each event is handed there and posted in the order it happened. The light's connection
// takes its reports straight from the HID device on the browser thread; the data notification is for anyone else.
//
// The browser keeps no state beyond its matching list. Devices still attached when it stops are not reported as
// removed. Main thread only, apart from the HID browser's own thread.
class USBDeviceBrowser final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(USBDeviceBrowser)

public:
    static const QString deviceConnected;
    static const QString deviceDisconnected;
    static const QString dataReceived;

    // The lights' products: vendor 0x0FD9 with product 0x00A0, then with product 0x00BC.
    static QList<USBDeviceInfo> lightDeviceInfos();

    // Watches with the HID browser, which must have been made for deviceInfos, and posts on the centre, which
    // outlives the browser.
    USBDeviceBrowser(QList<USBDeviceInfo> deviceInfos, std::unique_ptr<HidBrowser> hidBrowser,
                     NotificationCenter& notificationCenter, QObject* parent = nullptr);
    ~USBDeviceBrowser() override;

    const QList<USBDeviceInfo>& deviceInfos() const { return m_deviceInfos; }

    // Starts watching (again: a running watch is stopped first, and the devices present are reported anew).
    void start();
    // Stops watching and returns once the browser thread has ended.
    void stop();

private:
    struct Watch;

    // On the browser thread.
    static void attached(const std::shared_ptr<Watch>& watch, const std::shared_ptr<HidDevice>& device);
    // Queued to the main thread, so the notifications keep the order of the events on the browser thread.
    static void post(const std::shared_ptr<Watch>& watch, const QString& name, const QVariantMap& userInfo);

    const QList<USBDeviceInfo> m_deviceInfos;
    const std::unique_ptr<HidBrowser> m_hidBrowser;
    NotificationCenter& m_notificationCenter;
    std::shared_ptr<Watch> m_watch;
};
