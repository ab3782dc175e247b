#pragma once

#include "tests/support/fakehid/FakeHidBrowser.h"
#include "tests/support/lightrig/LightRig.h"
#include "usb/browser/USBDeviceBrowser.h"

#include <memory>

// Gives the rig's device manager a USB browser that watches fake HID devices instead of the system's; the fake
// devices' browser, which the manager's browser owns.
inline FakeHidBrowser& watchFakeHidDevices(LightRig& rig)
{
    auto hid = std::make_unique<FakeHidBrowser>();
    FakeHidBrowser& watched = *hid;
    rig.manager().setUSBBrowser(std::make_unique<USBDeviceBrowser>(USBDeviceBrowser::lightDeviceInfos(), std::move(hid),
                                                                   rig.services().notificationCenter));
    return watched;
}
