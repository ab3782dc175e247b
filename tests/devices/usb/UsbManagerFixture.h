#pragma once

#include "devices/manager/DeviceManager.h"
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
        m_deviceManager = makeManager();
        auto hid = std::make_unique<FakeHidBrowser>();
        m_hid = hid.get();
        m_deviceManager->setUSBBrowser(std::make_unique<USBDeviceBrowser>(
            USBDeviceBrowser::lightDeviceInfos(), std::move(hid), m_services.notificationCenter));
    }

    void TearDown() override
    {
        m_deviceManager.reset();
        ManagerTestFixture::TearDown();
    }

    std::unique_ptr<DeviceManager> m_deviceManager;
    FakeHidBrowser* m_hid = nullptr;
};
