#pragma once

#include "tests/support/fakehid/FakeHidDevice.h"
#include "usb/hid/HidBrowser.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

// A HID browser over fake devices, run by a test. Plugged devices are handed over on a thread of the browser's own
// (as the real one does on the USB browser thread): those plugged before start() when it starts, later ones when
// they are plugged. Unplugging delivers the device's removal.
class FakeHidBrowser final : public HidBrowser {
public:
    FakeHidBrowser();
    ~FakeHidBrowser() override;

    void start(ArrivalHandler arrived) override;
    void stop() override;

    // Both return once the handlers have run.
    void plug(const std::shared_ptr<FakeHidDevice>& device);
    void unplug(const std::shared_ptr<FakeHidDevice>& device);

private:
    void announce(const std::shared_ptr<FakeHidDevice>& device);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeHidDevice>> m_plugged;
    ArrivalHandler m_arrived;
    QThread m_thread;
    std::unique_ptr<QObject> m_threadContext;
};
