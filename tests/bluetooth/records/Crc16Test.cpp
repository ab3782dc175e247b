#include "bluetooth/records/Crc16.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct CrcCase {
    const char* name;
    quint16 initial;
    quint16 polynomial;
    QByteArray data;
    quint16 crc;
};

class Crc16Check : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc16Check, MatchesTheCatalogueCheckValue)
{
    const CrcCase& c = GetParam();
    EXPECT_EQ(crc16(c.initial, c.polynomial, c.data), c.crc);
}

const QByteArray check = QByteArrayLiteral("123456789");

// The other reflected catalogue entries show that the initial value is loaded as given and the polynomial is used
// as passed, so a swapped or reflected parameter would not go unnoticed.
INSTANTIATE_TEST_SUITE_P(Cases, Crc16Check,
                         ::testing::Values(CrcCase{"kermit", 0x0000, 0x1021, check, 0x2189},
                                           CrcCase{"kermitOfNothing", 0x0000, 0x1021, {}, 0x0000},
                                           CrcCase{"arc", 0x0000, 0x8005, check, 0xBB3D},
                                           CrcCase{"riello", 0xB2AA, 0x1021, check, 0x63D0},
                                           CrcCase{"rielloOfNothingIsTheInitialReflected", 0xB2AA, 0x1021, {}, 0x554D},
                                           CrcCase{"mcrf4xx", 0xFFFF, 0x1021, check, 0x6F91}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Crc16, SetupCrcIsKermit)
{
    EXPECT_EQ(setupCrc16(check), 0x2189);
    EXPECT_EQ(setupCrc16(QByteArray::fromHex("c80002000000") + "ab"), 0xB760);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
