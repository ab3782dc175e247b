/*
 * Checks the two text parsers of HidrawDevice, for the HID identifier and for the USB port path,
 * and how a device behaves when its node does not exist. None of it needs real hardware.
 */
#include "usb/hid/HidrawDevice.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(HidrawDevice, ReadsBusVendorAndProductOfTheHidId)
{
    using HidId = HidrawDevice::HidId;
    const struct {
        const char* text;
        std::optional<HidId> id;
    } cases[] = {
        {"0003:00000FD9:000000BC", HidId{3, 0x0FD9, 0x00BC}},
        {"0003:00000fd9:000000a0", HidId{3, 0x0FD9, 0x00A0}},
        {"0005:0000046D:0000B33D", HidId{5, 0x046D, 0xB33D}},
        {"0003:00010FD9:000000BC", std::nullopt},
        {"0003:00000FD9", std::nullopt},
        {"0003:XYZ:000000BC", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<HidId> id = HidrawDevice::parseHidId(c.text);
        ASSERT_EQ(id.has_value(), c.id.has_value());
        if (id) {
            EXPECT_EQ(id->bus, c.id->bus);
            EXPECT_EQ(id->vendorId, c.id->vendorId);
            EXPECT_EQ(id->productId, c.id->productId);
        }
    }
}

TEST(HidrawDevice, LocationHasTheBusInTheTopByteAndOneNibblePerPort)
{
    const struct {
        int bus;
        const char* ports;
        qint32 location;
    } cases[] = {
        {1, "1", 0x01100000},
        {1, "2", 0x01200000},
        {3, "1.4.2", 0x03142000},
        {2, "1.2.3.4.5.6.7", 0x02123456},
        {0xFE, "15", static_cast<qint32>(0xFEF00000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ports);
        EXPECT_EQ(HidrawDevice::locationIdFor(c.bus, c.ports), c.location);
    }
}

TEST(HidrawDevice, AMissingNodeFailsToOpenAndCannotBeWritten)
{
    HidrawDevice device({QByteArrayLiteral("/dev/hidraw-none"), 0x0FD9, 0x00BC, 0, {}, {}, 0});
    // Errors come back as positive errno values. A write without an open node reports ENODEV,
    // whatever the reason open() failed.
    EXPECT_EQ(device.open(), ENOENT);
    EXPECT_EQ(device.writeOutputReport(0, QByteArrayLiteral("x")), ENODEV);
    EXPECT_EQ(device.maxInputReportSize(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
