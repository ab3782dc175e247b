/*
 * Checks how USBDevice presents the HID device it wraps, which fields make two devices equal, and
 * how USBDeviceInfo selects devices. The devices are built around a FakeHidDevice, whose identity
 * supplies the values.
 */
#include "usb/hid/USBDevice.h"
#include "tests/support/fakehid/FakeHidDevice.h"
#include "usb/hid/USBDeviceInfo.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The vendor, firmware version and serial number are left at the fake's defaults, and the first
// test below expects exactly those.
std::shared_ptr<USBDevice> makeDevice(qint32 location, quint16 product = 0x00BC, QString name = QStringLiteral("A"),
                                      qint64 reportSize = 64)
{
    FakeHidDevice::Identity identity;
    identity.locationId = location;
    identity.productId = product;
    identity.name = std::move(name);
    identity.maxInputReportSize = reportSize;
    return std::make_shared<USBDevice>(std::make_shared<FakeHidDevice>(identity));
}

TEST(USBDevice, TakesItsFieldsFromTheHidDevice)
{
    const auto device = makeDevice(5, 0x00A0, QStringLiteral("Light Stand"), 65);
    EXPECT_EQ(device->vendorID(), 0x0FD9);
    EXPECT_EQ(device->productID(), 0x00A0);
    EXPECT_EQ(device->firmwareVersion(), 0x0100);
    EXPECT_EQ(device->reportSize(), 65);
    EXPECT_EQ(device->name(), QStringLiteral("Light Stand"));
    EXPECT_EQ(device->id(), 5);
    EXPECT_EQ(device->responseTimeout(), USBDevice::Seconds(8.0));
    device->setResponseTimeout(USBDevice::Seconds(16.0));
    EXPECT_EQ(device->responseTimeout(), USBDevice::Seconds(16.0));
    EXPECT_EQ(device->device()->serialNumber(), QStringLiteral("SN0001"));
}

TEST(USBDevice, EqualAndHashedByLocationVendorAndProduct)
{
    const auto device = makeDevice(5);
    // The key is vendor, product and location in decimal: 0x0FD9 is 4057 and 0x00BC is 188.
    EXPECT_EQ(device->hashText(), QStringLiteral("4057:188:5"));

    // Name, report size and response timeout differ on purpose, as none of them may affect
    // equality or the hash.
    const auto sameKey = makeDevice(5, 0x00BC, QStringLiteral("Other name"), 128);
    sameKey->setResponseTimeout(USBDevice::Seconds(16.0));
    EXPECT_TRUE(*device == *sameKey);
    EXPECT_EQ(qHash(*device), qHash(*sameKey));

    EXPECT_FALSE(*device == *makeDevice(6));
    EXPECT_FALSE(*device == *makeDevice(5, 0x00A0));
    // Unequal devices may share a hash in general; this shows that the location takes part in it.
    EXPECT_NE(qHash(*device), qHash(*makeDevice(6)));
}

TEST(USBDeviceInfo, EqualByVendorAndProductAndMatchesUsageOnlyWhenSet)
{
    const USBDeviceInfo plain{0x0FD9, 0x00BC, 0, std::nullopt, std::nullopt};
    const USBDeviceInfo withUsage{0x0FD9, 0x00BC, 7, 0xFF00, 1};
    EXPECT_TRUE(plain == withUsage);
    EXPECT_FALSE(plain == (USBDeviceInfo{0x0FD9, 0x00A0, 0, std::nullopt, std::nullopt}));

    const struct {
        // A reference is enough here, because both infos outlive the table.
        const USBDeviceInfo& info;
        quint16 product;
        std::optional<quint16> usagePage;
        std::optional<quint16> usage;
        bool matches;
    } cases[] = {
        {plain, 0x00BC, std::nullopt, std::nullopt, true},
        {plain, 0x00BC, 0x0001, 0x0006, true},
        {plain, 0x00A0, std::nullopt, std::nullopt, false},
        {withUsage, 0x00BC, 0xFF00, 1, true},
        {withUsage, 0x00BC, 0xFF00, 2, false},
        {withUsage, 0x00BC, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.info.matches(0x0FD9, c.product, c.usagePage, c.usage), c.matches);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
