#pragma once

#include "usb/hid/HidBrowser.h"
#include "usb/hid/USBDeviceInfo.h"

#include <QList>
#include <QThread>

#include <memory>

struct udev;
struct udev_device;
struct udev_monitor;
class HidrawDevice;

// The Linux HID browser: libudev lists the hidraw nodes present at the start and reports those added and removed
// later; a node is handed over when its USB vendor and product (and, where the matching entry sets them, its
// top-level usage) match an entry of the list and it could be opened.
//
// Everything happens on the thread "com.trandel.usb-browser", which runs an event loop that wakes for udev events
// and for the input reports of the open devices.
class UdevHidBrowser final : public HidBrowser {
public:
    explicit UdevHidBrowser(QList<USBDeviceInfo> deviceInfos);
    ~UdevHidBrowser() override;

    const QList<USBDeviceInfo>& deviceInfos() const { return m_deviceInfos; }

    void start(ArrivalHandler arrived) override;
    void stop() override;

private:
    // The browser thread's body.
    void run(const ArrivalHandler& arrived);

    const QList<USBDeviceInfo> m_deviceInfos;
    std::unique_ptr<QThread> m_thread;
};
