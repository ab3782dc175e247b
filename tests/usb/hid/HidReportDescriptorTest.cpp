#include "usb/hid/HidReportDescriptor.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct DescriptorCase {
    const char* name;
    QByteArray descriptor;
    qint64 maxInputReportSize;
    std::optional<quint16> usagePage;
    std::optional<quint16> usage;
};

class HidReportDescriptorParsing : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(HidReportDescriptorParsing, LargestInputReportAndTopLevelUsage)
{
    const DescriptorCase& c = GetParam();
    const HidReportDescriptor descriptor = HidReportDescriptor::parse(c.descriptor);
    EXPECT_EQ(descriptor.maxInputReportSize(), c.maxInputReportSize);
    EXPECT_EQ(descriptor.usagePage(), c.usagePage);
    EXPECT_EQ(descriptor.usage(), c.usage);
}

// A vendor-defined device with one 64-byte input and one 64-byte output report and no report identifiers, the
// way the lights describe themselves.
const QByteArray vendor64 = QByteArray::fromHex("0600ff" // Usage Page (0xFF00)
                                                "0901"   // Usage (1)
                                                "a101"   // Collection (Application)
                                                "1500"   //   Logical Minimum (0)
                                                "26ff00" //   Logical Maximum (255)
                                                "7508"   //   Report Size (8)
                                                "9540"   //   Report Count (64)
                                                "0901"   //   Usage (1)
                                                "8102"   //   Input (Data, Variable, Absolute)
                                                "9540"   //   Report Count (64)
                                                "0901"   //   Usage (1)
                                                "9102"   //   Output
                                                "c0");   // End Collection

// The boot keyboard: 8 bits of modifiers, a reserved byte and six key codes in; five LED bits and padding out.
const QByteArray bootKeyboard = QByteArray::fromHex("05010906a101"
                                                    "050719e029e715002501750195088102"
                                                    "950175088101"
                                                    "950575010508190129059102"
                                                    "950175039101"
                                                    "95067508150025650507190029658100"
                                                    "c0");

// Two input reports with identifiers: 1 holds 4 bytes, 2 holds 2 bytes and 4 bits; 3 is an output report.
const QByteArray withReportIds = QByteArray::fromHex("06a0ff0901a101"
                                                     "85017508950409018102"
                                                     "8502750895020901810275019504810295400901"
                                                     "85039102"
                                                     "c0");

// Push keeps the 8-bit size; the 16-bit items between push and pop do not leak out.
const QByteArray pushAndPop = QByteArray::fromHex("06a0ff0901a101"
                                                  "75089502"
                                                  "a4"       // Push
                                                  "75109504" // Report Size 16, Count 4
                                                  "8102"     // 8 bytes
                                                  "b4"       // Pop
                                                  "8102"     // 2 bytes more
                                                  "c0");

INSTANTIATE_TEST_SUITE_P(
    Cases, HidReportDescriptorParsing,
    ::testing::Values(
        DescriptorCase{"vendorDefined64", vendor64, 64, 0xFF00, 1},
        DescriptorCase{"bootKeyboard", bootKeyboard, 8, 1, 6},
        DescriptorCase{"largestReportPlusIdentifier", withReportIds, 5, 0xFFA0, 1},
        DescriptorCase{"pushAndPop", pushAndPop, 10, 0xFFA0, 1},
        DescriptorCase{"empty", QByteArray(), 0, std::nullopt, std::nullopt},
        DescriptorCase{"truncatedItemEndsParsing", vendor64.left(vendor64.indexOf("\x81\x02") + 1), 0, 0xFF00, 1},
        // A four-byte usage names its own page; long items are skipped whole.
        DescriptorCase{"extendedUsageAndLongItem",
                       QByteArray::fromHex("0b0200a0ff"
                                           "fe0310aabbcc"
                                           "a101750895108102c0"),
                       16, 0xFFA0, 2},
        // A count of 2^32 - 1 items of 2^32 - 1 bits is not believed.
        DescriptorCase{"absurdSizeCapped", QByteArray::fromHex("0901a10177ffffffff97ffffffff81028102c0"),
                       HidReportDescriptor::maximumReportSize, 0, 1},
        DescriptorCase{"noCollection", QByteArray::fromHex("750895088102"), 8, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
