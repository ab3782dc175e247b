/*
 * Checks how a raw input report becomes a USBResult or a USBDeviceConnectionError, and how the
 * type byte and two-byte integers are decoded. The parsing table gives each report either the
 * expected fields or the expected error, and the error decides which half of the row is compared.
 * The other two tests cover the mapping of type bytes to statuses and phrases, and the
 * little-endian readers.
 */
#include "usb/frames/USBResult.h"
#include "usb/frames/LittleEndian.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

struct ParseCase {
    const char* name;
    QByteArray report;
    // Expected frame, when it parses.
    quint8 index = 0;
    quint8 count = 0;
    USBResultType type = USBResultType::success;
    // A frame of length zero has no data at all, which differs from an empty byte array.
    std::optional<QByteArray> data;
    // Expected error otherwise.
    std::optional<USBDeviceConnectionError> error;
};

class USBResultParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(USBResultParsing, ReadsTheFrameOrNamesTheFirstFault)
{
    const ParseCase& c = GetParam();
    const ParsedUSBResult parsed = USBResult::parse(c.report);
    // In a row with an error the index, count, type and data are placeholders, so the test returns
    // before comparing them.
    if (c.error) {
        ASSERT_TRUE(std::holds_alternative<USBDeviceConnectionError>(parsed));
        EXPECT_EQ(std::get<USBDeviceConnectionError>(parsed), *c.error);
        return;
    }
    // Must be fatal, since std::get throws when the variant holds the error.
    ASSERT_TRUE(std::holds_alternative<USBResult>(parsed));
    const USBResult& result = std::get<USBResult>(parsed);
    EXPECT_EQ(result.index(), c.index);
    EXPECT_EQ(result.count(), c.count);
    EXPECT_EQ(result.type(), c.type);
    EXPECT_EQ(result.data(), c.data);
}

using Error = USBDeviceConnectionError;

// A report needs at least 8 bytes, so the bare 7-byte frame is too short while one zero more makes
// it valid. The end byte is expected at index 6 + length. Length 3 in a 9-byte report puts it at
// index 9, just outside, which gives format(9). A wrong end byte inside the report also yields the
// report's size as its index: the 11-byte case looks at index 7, finds 00 and reports 11. A wrong
// start byte gives index 0 and wins over an unknown type.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBResultParsing,
    ::testing::Values(ParseCase{"empty", {}, 0, 0, {}, {}, Error::messageTooShort()},
                      ParseCase{"frameWithoutPadding", hex("02000100000003"), 0, 0, {}, {}, Error::messageTooShort()},
                      ParseCase{"frameWithOneZero", hex("0200010000000300"), 0, 1, USBResultType::success, std::nullopt,
                                std::nullopt},
                      ParseCase{"paddingNeverPayload", hex("02010204000003000000"), 1, 2, USBResultType::notFound,
                                std::nullopt, std::nullopt},
                      ParseCase{"payload", hex("0202030802007b7d030000"), 2, 3, USBResultType::notification,
                                QByteArray("{}"), std::nullopt},
                      ParseCase{"bytesAfterTheEndIgnored", hex("02000107010041030303"), 0, 1,
                                USBResultType::undefinedError, QByteArray("A"), std::nullopt},
                      ParseCase{"countAndIndexNotCheckedHere", hex("0209000101004203ff"), 9, 0, USBResultType::accepted,
                                QByteArray("B"), std::nullopt},
                      ParseCase{"wrongStartByte", hex("0100010000000300"), 0, 0, {}, {}, Error::format(0)},
                      ParseCase{"startCheckedBeforeType", hex("01000109000003ff"), 0, 0, {}, {}, Error::format(0)},
                      ParseCase{"typeNine", hex("0200010900000300"), 0, 0, {}, {}, Error::usb(9)},
                      ParseCase{"typeFF", hex("020001ff00000300"), 0, 0, {}, {}, Error::usb(0xFF)},
                      ParseCase{"lengthPastTheEnd", hex("0200010010000300"), 0, 0, {}, {}, Error::format(8)},
                      ParseCase{"endJustPastTheReport", hex("020001000300414203"), 0, 0, {}, {}, Error::format(9)},
                      ParseCase{"lengthAtTheWrongByte", hex("0200010001004100000000"), 0, 0, {}, {}, Error::format(11)},
                      ParseCase{"largestLength", hex("02000100ffff0300"), 0, 0, {}, {}, Error::format(8)}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypeCase {
    quint8 raw;
    std::optional<USBResultType> type;
    // A notification has a valid type but no status.
    std::optional<int> status;
    const char* phrase;
};

TEST(USBResultType, RawValuesStatusesAndPhrases)
{
    // Nine is the first value without a type and 255 the largest a byte can hold; both must give
    // no type instead of an out-of-range enumerator.
    const TypeCase cases[] = {
        {0, USBResultType::success, 200, ""},
        {1, USBResultType::accepted, 202, ""},
        {2, USBResultType::badRequest, 400, "Bad Request"},
        {3, USBResultType::forbidden, 403, "Forbidden"},
        {4, USBResultType::notFound, 404, "Not Found"},
        {5, USBResultType::requestTimeout, 408, "Request Timeout"},
        {6, USBResultType::internalServerError, 500, "Internal Server Error"},
        {7, USBResultType::undefinedError, 505, "Undefined Error"},
        {8, USBResultType::notification, std::nullopt, ""},
        {9, std::nullopt, std::nullopt, ""},
        {255, std::nullopt, std::nullopt, ""},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.raw);
        const std::optional<USBResultType> type = usbResultTypeFromRawValue(c.raw);
        EXPECT_EQ(type, c.type);
        // Unknown raw values stop here, as there is no type to ask for a status or phrase.
        if (type) {
            EXPECT_EQ(statusCode(*type), c.status);
            EXPECT_EQ(statusPhrase(*type), QLatin1String(c.phrase));
        }
    }
}

TEST(LittleEndian, ReadsTwoBytesLeastSignificantFirst)
{
    // Fewer than two bytes read as zero, and bytes after the second are ignored: 00 80 ff gives
    // 0x8000, which is -32768 when signed.
    const struct {
        QByteArray bytes;
        quint16 unsignedValue;
        qint16 signedValue;
    } cases[] = {
        {hex(""), 0, 0},
        {hex("ff"), 0, 0},
        {hex("3412"), 0x1234, 0x1234},
        {hex("ffff"), 0xFFFF, -1},
        {hex("0080ff"), 0x8000, -32768},
        {hex("fe7f"), 0x7FFE, 32766},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().constData());
        EXPECT_EQ(uint16LittleEndian(c.bytes), c.unsignedValue);
        EXPECT_EQ(int16LittleEndian(c.bytes), c.signedValue);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
