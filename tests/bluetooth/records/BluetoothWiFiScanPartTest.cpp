/*
 * Checks how one scan notification is split into a 16-bit little-endian header and the record
 * bytes behind it. A part without record bytes is refused with a log line, and the top header bit
 * marks the last part.
 */
#include "bluetooth/records/BluetoothWiFiScanPart.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(BluetoothWiFiScanPart, APartNeedsAtLeastOneRecordByte)
{
    LogCapture capture;
    EXPECT_FALSE(BluetoothWiFiScanPart::fromData(QByteArray::fromHex("0080")).has_value());
    EXPECT_FALSE(BluetoothWiFiScanPart::fromData(QByteArray()).has_value());
    EXPECT_EQ(capture.count(QStringLiteral("Wrong WiFi result data length (need more than 2, got only 2)")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("Wrong WiFi result data length (need more than 2, got only 0)")), 1);

    // The bytes 34 12 read as 0x1234, and the single byte after them is already enough for a part.
    const auto part = BluetoothWiFiScanPart::fromData(QByteArray::fromHex("3412ab"));
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->header(), 0x1234);
    EXPECT_EQ(part->data(), QByteArray::fromHex("ab"));
}

TEST(BluetoothWiFiScanPart, OnlyBit15MarksTheLastPart)
{
    const std::pair<const char*, bool> cases[] = {{"ff7f", false}, {"0080", true}, {"ffff", true}, {"0000", false}};
    for (const auto& [header, last] : cases) {
        // 0x7FFF sets the fifteen other bits and must not count as last. The added "x" is the
        // record byte without which parsing would fail.
        const auto part = BluetoothWiFiScanPart::fromData(QByteArray::fromHex(header) + "x");
        ASSERT_TRUE(part.has_value()) << header;
        EXPECT_EQ(part->isLast(), last) << header;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
