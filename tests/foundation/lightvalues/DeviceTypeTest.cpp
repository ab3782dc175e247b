/*
 * These tests pin the set of known device codes and the ways to reach one: from an integer, from
 * text and from a USB vendor and product pair. An unknown input gives an empty optional, never a
 * fallback type. The text cases run as a parameterised suite, one test per row, while the others
 * loop over small tables.
 */
#include "foundation/lightvalues/DeviceType.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(DeviceTypeTest, KnowsExactlyTheTwelveCodesInProductTableOrder)
{
    std::vector<int> codes;
    for (const DeviceType type : allDeviceTypes) {
        codes.push_back(rawValue(type));
    }
    // The order is compared as well, so 70 must stay between 202 and 204 although it is
    // numerically smaller.
    EXPECT_EQ(codes, (std::vector<int>{53, 54, 57, 200, 201, 202, 70, 204, 205, 206, 210, 214}));

    // The candidates are 64 bits wide. The last is 2^32 + 200, which would pass for 200 if it were
    // narrowed to 32 bits before the lookup.
    for (const qint64 unknown : {0LL, -200LL, 203LL, 207LL, 208LL, 209LL, 211LL, 212LL, 213LL, 4294967496LL}) {
        EXPECT_FALSE(deviceTypeFromRawValue(unknown)) << unknown;
    }
    EXPECT_EQ(deviceTypeFromRawValue(70), DeviceType::Code70);
}

struct TextCase {
    const char* text;
    std::optional<DeviceType> expected;
};

class DeviceTypeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DeviceTypeTextTest, ParsesTheAnnouncedCodeStrictly)
{
    // The text is decoded as UTF-8 because one row is given as raw bytes beyond ASCII.
    EXPECT_EQ(deviceTypeFromText(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// One leading plus and leading zeros are accepted, so "+205" and "0200" parse. Surrounding spaces,
// trailing letters, exponents and doubled signs are not. 203 is a proper number without a device,
// and the row of twenty nines does not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(Texts, DeviceTypeTextTest,
                         ::testing::Values(TextCase{"200", DeviceType::Code200}, TextCase{"+205", DeviceType::Code205},
                                           TextCase{"0200", DeviceType::Code200}, TextCase{"214", DeviceType::Code214},
                                           TextCase{" 200", std::nullopt}, TextCase{"200 ", std::nullopt},
                                           TextCase{"200a", std::nullopt}, TextCase{"", std::nullopt},
                                           TextCase{"+", std::nullopt}, TextCase{"-", std::nullopt},
                                           TextCase{"+-200", std::nullopt}, TextCase{"--200", std::nullopt},
                                           TextCase{"-200", std::nullopt}, TextCase{"203", std::nullopt},
                                           TextCase{"2.0e2", std::nullopt},
                                           TextCase{"99999999999999999999", std::nullopt},
                                           TextCase{"\xd9\xa2\xd9\xa0\xd9\xa0", std::nullopt}));

// Both numbers have to match: the rows change the product from 0x00BC to 0x00BD, then the vendor
// from 0x0FD9 to 0x0FDA, and either change loses the device.
TEST(DeviceTypeTest, UsbLightsAreKnownByVendorAndProduct)
{
    struct {
        quint16 vendor;
        quint16 product;
        std::optional<DeviceType> expected;
    } const cases[] = {
        {0x0FD9, 0x00A0, DeviceType::Code210}, {0x0FD9, 0x00BC, DeviceType::Code214}, {0x0FD9, 0x00BD, std::nullopt},
        {0x0FDA, 0x00BC, std::nullopt},        {0x0000, 0x00A0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deviceTypeFromUsb(c.vendor, c.product), c.expected) << c.vendor << " " << c.product;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
