#pragma once

#include "tests/support/fakehid/FakeHidBrowser.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "usb/browser/USBDeviceBrowser.h"

#include <memory>

// The manager tests' ground with a device manager whose USB browser watches fake HID devices.
class UsbManagerFixture : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        auto hid = std::make_unique<FakeHidBrowser>();
        m_hid = hid.get();
        m_rig.manager().setUSBBrowser(std::make_unique<USBDeviceBrowser>(
            USBDeviceBrowser::lightDeviceInfos(), std::move(hid), m_rig.services().notificationCenter));
    }

    FakeHidBrowser* m_hid = nullptr;
};
