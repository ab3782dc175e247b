#include "bluetooth/records/BluetoothSliceableData.h"

#include "bluetooth/records/Crc16.h"
#include "tests/support/LogCapture.h"

#include <QtEndian>

#include <type_traits>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using DataType = BluetoothSliceableData::DataType;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QByteArray bytes(const SecretBytes& secret)
{
    return secret.view().toByteArray();
}

// An item whose frame is exactly `frameLength` bytes: no line feeds, so the payload is the data as it is.
BluetoothSliceableData itemWithFrameOf(qsizetype frameLength)
{
    return BluetoothSliceableData(DataType::srvc, QByteArray(frameLength - BluetoothSliceableData::headerLength, 'x'));
}

// The key travels as one of the items: a copy of an item would be a copy of the key that nothing wipes.
static_assert(!std::is_copy_constructible_v<BluetoothSliceableData>);
static_assert(std::is_nothrow_move_constructible_v<BluetoothSliceableData>);

TEST(BluetoothSliceableData, TagsAreExactlyTheThreeRawValues)
{
    for (const DataType type : {DataType::cacr, DataType::srvc, DataType::tlsk}) {
        EXPECT_EQ(BluetoothSliceableData::dataType(BluetoothSliceableData::rawValue(type)), type);
    }
    EXPECT_EQ(BluetoothSliceableData::rawValue(DataType::tlsk), QStringLiteral("TLSK"));
    for (const char* other : {"cacr", "CACR ", "CAC", ""}) {
        EXPECT_FALSE(BluetoothSliceableData::dataType(QLatin1String(other)).has_value()) << other;
    }
}

struct FrameCase {
    const char* name;
    DataType type;
    QByteArray data;
    QByteArray frame;
};

class BluetoothSliceableDataFraming : public ::testing::TestWithParam<FrameCase> {};

TEST_P(BluetoothSliceableDataFraming, BuildsHeaderAndCrLfPayload)
{
    const FrameCase& c = GetParam();
    EXPECT_EQ(bytes(BluetoothSliceableData(c.type, c.data).framedData()).toHex(), c.frame.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothSliceableDataFraming,
    ::testing::Values(
        // Tag, length 4, payload CRC 0x6915, header CRC 0x219B, "A" CR LF "B".
        FrameCase{"lineFeedBecomesCrLf", DataType::cacr, QByteArray("A\nB"), hex("434143520400000015699b21410d0a42")},
        // A line feed behind a carriage return is converted all the same.
        FrameCase{"crLfGetsASecondCr", DataType::cacr, QByteArray("\r\n"), hex("43414352030000005de025ac0d0d0a")},
        // Length 0 and payload CRC 0x0000; the header CRC still covers tag and length.
        FrameCase{"empty", DataType::tlsk, QByteArray(), hex("544c534b0000000000002490")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BluetoothSliceableData, BothCrcsCoverWhatTheyShould)
{
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    const QByteArray frame = bytes(BluetoothSliceableData(DataType::srvc, pem).framedData());
    const QByteArray payload = frame.sliced(BluetoothSliceableData::headerLength);
    EXPECT_EQ(qFromLittleEndian<quint16>(frame.constData() + 8), setupCrc16(payload));
    EXPECT_EQ(qFromLittleEndian<quint16>(frame.constData() + 10), setupCrc16(frame.first(10)));

    QByteArray changed = pem;
    changed[5] = 'X';
    const QByteArray changedFrame = bytes(BluetoothSliceableData(DataType::srvc, changed).framedData());
    EXPECT_NE(changedFrame.sliced(8, 2), frame.sliced(8, 2));
    EXPECT_NE(changedFrame.sliced(10, 2), frame.sliced(10, 2));
    EXPECT_EQ(changedFrame.first(8), frame.first(8));
}

struct PacketCase {
    const char* name;
    qsizetype frameLength;
    // Length byte and index byte of each packet, in order.
    std::vector<std::pair<quint8, quint8>> headers;
};

class BluetoothSliceableDataPackets : public ::testing::TestWithParam<PacketCase> {};

TEST_P(BluetoothSliceableDataPackets, CutsTheFrameIntoNumberedSlices)
{
    const PacketCase& c = GetParam();
    const BluetoothSliceableData item = itemWithFrameOf(c.frameLength);
    const auto packets = item.packets();
    ASSERT_TRUE(packets.has_value());
    ASSERT_EQ(packets->size(), c.headers.size());
    QByteArray joined;
    for (std::size_t i = 0; i < packets->size(); ++i) {
        const QByteArrayView packet = (*packets)[i].view();
        EXPECT_EQ(static_cast<quint8>(packet[0]), c.headers[i].first) << i;
        EXPECT_EQ(static_cast<quint8>(packet[1]), c.headers[i].second) << i;
        EXPECT_EQ(packet.size(), static_cast<quint8>(packet[0])) << i;
        joined += packet.sliced(2);
    }
    EXPECT_EQ(joined, bytes(item.framedData()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BluetoothSliceableDataPackets,
                         ::testing::Values(PacketCase{"emptyItem", 12, {{0x0E, 0x80}}},
                                           PacketCase{"oneFullSlice", 242, {{0xF4, 0x80}}},
                                           PacketCase{"oneByteOver", 243, {{0xF4, 0x00}, {0x03, 0x81}}},
                                           PacketCase{"twoFullSlices", 484, {{0xF4, 0x00}, {0xF4, 0x81}}},
                                           PacketCase{"threeSlices", 485, {{0xF4, 0x00}, {0xF4, 0x01}, {0x03, 0x82}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BluetoothSliceableData, TheLargestNumberableFrameEndsOnIndex127)
{
    const auto packets = itemWithFrameOf(128 * BluetoothSliceableData::sliceLength).packets();
    ASSERT_TRUE(packets.has_value());
    ASSERT_EQ(packets->size(), 128U);
    EXPECT_EQ(static_cast<quint8>(packets->at(126).view()[1]), 126);
    EXPECT_EQ(static_cast<quint8>(packets->back().view()[1]), 0xFF);
}

// Past 128 packets the index would run into the last-packet bit (and past 256 wrap to 0): such a frame is refused
// whole, with a logged reason, instead of being sent with indexes the light would misread.
TEST(BluetoothSliceableData, AFrameNeedingMorePacketsThanTheIndexCanNumberIsRefused)
{
    LogCapture capture;
    EXPECT_FALSE(itemWithFrameOf(128 * BluetoothSliceableData::sliceLength + 1).packets().has_value());
    EXPECT_FALSE(itemWithFrameOf(256 * BluetoothSliceableData::sliceLength + 1).packets().has_value());
    // Even an item too large to frame at all is only refused.
    EXPECT_FALSE(itemWithFrameOf(2 * BluetoothSliceableData::maximumPayloadLength).packets().has_value());
    EXPECT_EQ(capture.count(QStringLiteral("will not send SRVC: its frame of 30977 bytes needs 129 packets")), 1);

    // The count is taken after line-ending conversion: 15,482 line feeds fill 128 packets, one more does not.
    EXPECT_TRUE(BluetoothSliceableData(DataType::cacr, QByteArray(15482, '\n')).packets().has_value());
    EXPECT_FALSE(BluetoothSliceableData(DataType::cacr, QByteArray(15483, '\n')).packets().has_value());
}

TEST(BluetoothSliceableData, APayloadOfOneMebibyteIsFramedAndOneByteMoreEndsTheProgram)
{
    const QByteArray largest(BluetoothSliceableData::maximumPayloadLength, 'x');
    const QByteArray frame = bytes(BluetoothSliceableData(DataType::cacr, largest).framedData());
    EXPECT_EQ(frame.size(), BluetoothSliceableData::maximumPayloadLength + BluetoothSliceableData::headerLength);
    EXPECT_EQ(frame.sliced(4, 4), hex("00001000"));

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(BluetoothSliceableData(DataType::cacr, largest + 'x').framedData(), "cert data too large");
    // The conversion's second byte counts too.
    EXPECT_DEATH(BluetoothSliceableData(DataType::cacr, largest.first(largest.size() - 1) + '\n').framedData(),
                 "cert data too large");
}

TEST(BluetoothSliceableData, PacketRefusesSlicesAndIndexesItCannotCarry)
{
    EXPECT_EQ(bytes(BluetoothSliceableData::packet(hex("0102"), 127, false)), hex("047f0102"));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(BluetoothSliceableData::packet(hex("01"), 128, true), "out of range");
    EXPECT_DEATH(BluetoothSliceableData::packet(QByteArray(243, 'x'), 0, true), "out of range");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
