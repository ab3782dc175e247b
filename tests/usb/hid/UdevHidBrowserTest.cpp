#include "usb/hid/UdevHidBrowser.h"

#include "usb/hid/HidDevice.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Build machines have no HID devices: this checks the browser thread's life (start, restart, stop) and that no
// other hidraw node (a keyboard, say) is handed over.
TEST(UdevHidBrowser, StartsAndStopsItsThreadAndHandsOverNoForeignDevice)
{
    LogCapture capture;
    UdevHidBrowser browser(
        {{0x0FD9, 0x00A0, 0, std::nullopt, std::nullopt}, {0x0FD9, 0x00BC, 0, std::nullopt, std::nullopt}});
    std::atomic<int> arrivals{0};
    for (int run = 0; run < 2; ++run) {
        browser.start([&](const std::shared_ptr<HidDevice>& device) {
            if (device->vendorId() != 0x0FD9) {
                ++arrivals;
            }
        });
    }
    browser.stop();
    browser.stop();
    Logger::flush();

    EXPECT_EQ(arrivals, 0);
    const int terminated = capture.count(QStringLiteral("USBDeviceBrowser.run(): thread terminated"));
    const int failed = capture.count(QStringLiteral("USBDeviceBrowser.run(): could not open IOHIDManager: "));
    EXPECT_EQ(terminated + failed, 2);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
