#pragma once

#include "devices/manager/DeviceManager.h"
#include "platform/Clock.h"
#include "tests/devices/manager/ManagerTestFixture.h"
#include "tests/support/fakehid/FakeHidBrowser.h"
#include "usb/browser/USBDeviceBrowser.h"

#include <memory>

// The manager tests' ground with a device manager whose USB browser watches fake HID devices.
class UsbManagerFixture : public ManagerTestFixture {
protected:
    void SetUp() override
    {
        ManagerTestFixture::SetUp();
        // USB replies are awaited for whole seconds of the device's timeout: at this scale 16 s still leave a busy
        // machine 1.6 s to answer, while the 4 s between initialisation attempts pass in 0.4 s.
        Clock::setScale(0.1);
        m_deviceManager = makeManager();
        auto hid = std::make_unique<FakeHidBrowser>();
        m_hid = hid.get();
        m_deviceManager->setUSBBrowser(
            std::make_unique<USBDeviceBrowser>(USBDeviceBrowser::lightDeviceInfos(), std::move(hid)));
    }

    void TearDown() override
    {
        m_deviceManager.reset();
        ManagerTestFixture::TearDown();
    }

    std::unique_ptr<DeviceManager> m_deviceManager;
    FakeHidBrowser* m_hid = nullptr;
};
