/*
 * Checks the parsing of a light's Wi-Fi records, the texts and equality of the resulting networks,
 * and the list operations that decide which networks are offered. Records are built by hand in
 * rawRecord() where a single field has to be wrong, and by wifiNetwork() and wifiRecord() where a
 * valid network is enough. The rejection cases tie a bad record to the one log line that explains
 * it. The list tests turn networks into short texts with descriptions(), so that an expected order
 * and choice of access point can be compared at once.
 */
#include "bluetooth/records/BluetoothWiFiInfo.h"

#include "bluetooth/records/Crc16.h"
#include "tests/bluetooth/records/WiFiNetworks.h"
#include "tests/support/LogCapture.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using SecurityType = BluetoothWiFiInfo::SecurityType;
using BandType = BluetoothWiFiInfo::BandType;

// The low byte comes first whatever the host's byte order, so 6 becomes 06 00. The array copies
// the bytes, as the local value is gone after the return.
QByteArray uint16Bytes(quint16 value)
{
    const auto littleEndian = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
}

// A record laid out field by field, so that each field can be made wrong on its own; the CRC is right unless given.
QByteArray rawRecord(quint16 security, quint16 ssidLength, const QByteArray& ssid,
                     std::optional<quint16> crc = std::nullopt)
{
    // Six MAC bytes and five 16-bit fields make 16 bytes ahead of the SSID, so a record is 18
    // bytes plus its SSID. 0xFFD8 read as a signed 16-bit value is -40, the RSSI the tests expect.
    QByteArray record = QByteArray::fromHex("0a1b2c3d4e5f") + uint16Bytes(6) + uint16Bytes(0xFFD8) + uint16Bytes(1) +
                        uint16Bytes(security) + uint16Bytes(ssidLength) + ssid;
    // The default CRC is taken over the fields as given, right or wrong. A record with a bad
    // length or security value therefore has a matching CRC and must be refused for that field
    // itself.
    return record + uint16Bytes(crc.value_or(setupCrc16(record)));
}

TEST(BluetoothWiFiInfo, ReadsEveryFieldOfAWellFormedRecord)
{
    // The length field counts UTF-8 bytes, not characters: the four characters of this SSID take 6
    // bytes because two of them need two each.
    const QByteArray record = rawRecord(200, 6, "Hömé");
    const auto network = BluetoothWiFiInfo::fromRecord(record);
    ASSERT_TRUE(network.has_value());
    EXPECT_EQ(network->macAddress(), (BluetoothWiFiInfo::MacAddress{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_EQ(network->channel(), 6);
    EXPECT_EQ(network->rssi(), -40);
    EXPECT_EQ(network->band(), 1);
    EXPECT_EQ(network->securityType(), SecurityType::wpa2AesPsk);
    EXPECT_EQ(network->ssid(), QString::fromUtf8("Hömé"));
    EXPECT_EQ(network->crc16(), setupCrc16(record.chopped(2)));
}

struct RejectCase {
    const char* name;
    QByteArray record;
    const char* log;
};

class BluetoothWiFiInfoRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(BluetoothWiFiInfoRejects, AMalformedRecordIsRejectedWithItsReason)
{
    const RejectCase& c = GetParam();
    LogCapture capture;
    EXPECT_FALSE(BluetoothWiFiInfo::fromRecord(c.record).has_value());
    // Parsing stops at the first fault, so one line is expected. A different count ends the test
    // here, before the first line is read below.
    ASSERT_EQ(capture.lines().size(), 1U);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(capture.lines()[0].category, LogCategory::Bluetooth);
    EXPECT_TRUE(capture.lines()[0].message.endsWith(QString::fromUtf8(c.log)))
        << capture.lines()[0].message.toStdString();
}

// An SSID needs at least one byte, so the 18 bytes of an otherwise complete record are too few.
// With "abcd" the record has 22 bytes, while a stated length of 5 would need 23. The length is
// read as signed, so 0x8000 arrives as -32768 and must be refused before it is used as a size. In
// the UTF-8 case C3 opens a two-byte character that 28 cannot finish.
INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothWiFiInfoRejects,
    ::testing::Values(
        RejectCase{"emptySsidIsTooShort", rawRecord(200, 0, ""), "could not parse combined part, too short (18)"},
        RejectCase{"nothing", QByteArray(), "could not parse combined part, too short (0)"},
        RejectCase{"unknownSecurity", rawRecord(3, 1, "a"), "could not parse security type in combined part from 3"},
        RejectCase{"ssidLongerThanRecord", rawRecord(200, 5, "abcd"),
                   "could not parse combined part, too short for ssid of lenth 5 (22)"},
        RejectCase{"negativeSsidLength", rawRecord(200, 0x8000, "abcd"),
                   "could not parse combined part, too short for ssid of lenth -32768 (22)"},
        RejectCase{"largestSsidLength", rawRecord(200, 0x7FFF, "abcd"),
                   "could not parse combined part, too short for ssid of lenth 32767 (22)"},
        RejectCase{"ssidNotUtf8", rawRecord(200, 2, "\xC3\x28"), "could not parse ssid string from bytes"},
        RejectCase{"wrongCrc", rawRecord(200, 4, "Home", 0x1234),
                   "crc16 not valid for WiFi info Home (from device: 0x1234, computed: 0x9776)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BluetoothWiFiInfo, ARecordRoundTripsAndTheCrcCoversEveryByteButTheLastTwo)
{
    // wifiNetwork() passes 0 as the CRC, so a record that parses again shows that record() works
    // the CRC out from the other bytes.
    const BluetoothWiFiInfo sent = wifiNetwork("Home", 0x5F, 1, SecurityType::wpa3AesPsk, -71);
    const QByteArray record = wifiRecord(sent);
    const auto received = BluetoothWiFiInfo::fromRecord(record);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->record(), record);
    for (qsizetype i = 0; i < record.size() - 2; ++i) {
        QByteArray damaged = record;
        // Changing one bit at a time is enough here: a CRC detects any single-bit error. The two
        // CRC bytes are outside the loop's range.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        // A flipped length byte may shorten the SSID instead; either way the record must not pass.
        EXPECT_FALSE(BluetoothWiFiInfo::fromRecord(damaged).has_value()) << i;
    }
}

TEST(BluetoothWiFiInfo, SecurityAndBandTables)
{
    // 0xFFFF is a table entry with a name of its own, unlike 0xFFFE below, which yields no type.
    EXPECT_EQ(BluetoothWiFiInfo::securityType(0xFFFF), SecurityType::unkown);
    EXPECT_EQ(BluetoothWiFiInfo::name(SecurityType::unkown), QStringLiteral("unkown"));
    EXPECT_EQ(BluetoothWiFiInfo::securityType(212), SecurityType::wpa2MixedEnterprise);
    // Several of these values lie next to a known one, such as 213 after 212 and 301 after 300. A
    // lookup must match exactly and not fall back to a neighbour.
    for (const quint16 missing : {3, 99, 213, 301, 502, 0xFFFE}) {
        EXPECT_FALSE(BluetoothWiFiInfo::securityType(missing).has_value()) << missing;
    }
    EXPECT_EQ(BluetoothWiFiInfo::bandType(1), BandType::fiveGHz);
    EXPECT_FALSE(BluetoothWiFiInfo::bandType(2).has_value());
}

TEST(BluetoothWiFiInfo, IdentifierAndDescriptionNameTheNetwork)
{
    // Both texts join SSID, security type and lower-case MAC, and only the description adds the
    // band. A band value without a type, like 7, reads as Unknown instead of failing.
    const BluetoothWiFiInfo home = wifiNetwork("Home", 0x5F, 0);
    EXPECT_EQ(home.identifier(), QStringLiteral("Home-wpa2AesPsk-0a:1b:2c:3d:4e:5f"));
    EXPECT_EQ(home.description(), QStringLiteral("Home-wpa2AesPsk-2.4G-0a:1b:2c:3d:4e:5f"));
    EXPECT_EQ(wifiNetwork("Home", 0x5F, 1).description(), QStringLiteral("Home-wpa2AesPsk-5G-0a:1b:2c:3d:4e:5f"));
    EXPECT_EQ(wifiNetwork("Home", 0x5F, 7).description(), QStringLiteral("Home-wpa2AesPsk-Unknown-0a:1b:2c:3d:4e:5f"));
}

TEST(BluetoothWiFiInfo, TheSameAccessPointIsEqualWhateverElseDiffers)
{
    // Equality rests on SSID and MAC address alone. Band, security and RSSI all differ in this
    // pair, and the two pairs below change just the MAC or just the case of the SSID.
    EXPECT_EQ(wifiNetwork("Home", 1, 0, SecurityType::wpa2AesPsk, -40),
              wifiNetwork("Home", 1, 1, SecurityType::wpaAesPsk, -80));
    EXPECT_NE(wifiNetwork("Home", 1), wifiNetwork("Home", 2));
    EXPECT_NE(wifiNetwork("Home", 1), wifiNetwork("home", 1));
}

std::vector<QString> descriptions(const std::vector<BluetoothWiFiInfo>& networks)
{
    std::vector<QString> texts;
    for (const BluetoothWiFiInfo& network : networks) {
        // The last MAC byte tells apart access points that share an SSID and band, so "Home/5G/2"
        // says which of them was chosen.
        texts.push_back(network.ssid() + QLatin1Char('/') + BluetoothWiFiInfo::bandText(network.band()) +
                        QLatin1Char('/') + QString::number(network.macAddress()[5]));
    }
    return texts;
}

std::vector<QString> texts(std::initializer_list<const char*> items)
{
    std::vector<QString> result;
    for (const char* item : items) {
        result.push_back(QString::fromUtf8(item));
    }
    return result;
}

struct FilterCase {
    const char* name;
    std::vector<BluetoothWiFiInfo> networks;
    BandType preferred;
    std::vector<QString> offered;
};

class BluetoothWiFiInfoFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(BluetoothWiFiInfoFilter, OffersOneEntryPerSsidFromThePreferredBand)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(descriptions(BluetoothWiFiInfo::filterPreferringBandType(c.networks, c.preferred)), c.offered);
}

// In the first case both Home entries compete and the 5 GHz one wins, while Guest is offered from
// 2.4 GHz because the preferred band lacks it. Two access points on the same band leave the first
// one listed, and band 7 is dropped even though nothing replaces it. The result is sorted without
// regard to case, which puts "beta" between "Alpha" and "Gamma".
INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothWiFiInfoFilter,
    ::testing::Values(FilterCase{"fiveGHzWinsAndGuestFillsIn",
                                 {wifiNetwork("Home", 1, 0), wifiNetwork("Home", 2, 1), wifiNetwork("Guest", 3, 0)},
                                 BandType::fiveGHz,
                                 texts({"Guest/2.4G/3", "Home/5G/2"})},
                      FilterCase{"twoFourGHzWins",
                                 {wifiNetwork("Home", 2, 1), wifiNetwork("Home", 1, 0)},
                                 BandType::twoDotFourGHz,
                                 texts({"Home/2.4G/1"})},
                      FilterCase{"firstOfTwoAccessPointsOnOneBand",
                                 {wifiNetwork("Home", 1, 0), wifiNetwork("Home", 2, 0)},
                                 BandType::twoDotFourGHz,
                                 texts({"Home/2.4G/1"})},
                      FilterCase{"otherBandsAreDropped",
                                 {wifiNetwork("Odd", 1, 7), wifiNetwork("Home", 2, 0)},
                                 BandType::fiveGHz,
                                 texts({"Home/2.4G/2"})},
                      FilterCase{"sortedWithoutRegardToCase",
                                 {wifiNetwork("beta", 1, 0), wifiNetwork("Alpha", 2, 0), wifiNetwork("Gamma", 3, 1)},
                                 BandType::twoDotFourGHz,
                                 texts({"Alpha/2.4G/2", "beta/2.4G/1", "Gamma/5G/3"})},
                      // SSIDs that differ only in case are different networks and keep their order.
                      FilterCase{"caseVariantsKeepTheirOrder",
                                 {wifiNetwork("home", 1, 0), wifiNetwork("HOME", 2, 0), wifiNetwork("Home", 3, 0)},
                                 BandType::twoDotFourGHz,
                                 texts({"home/2.4G/1", "HOME/2.4G/2", "Home/2.4G/3"})},
                      FilterCase{"nothing", {}, BandType::fiveGHz, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BluetoothWiFiInfo, MergeKeepsTheFirstListAndSortsTheSameSsidByBand)
{
    // The first list may hold one SSID on both bands: the merge puts 2.4 GHz first, and the case variant between
    // them keeps its place.
    const std::vector<BluetoothWiFiInfo> first{wifiNetwork("Home", 1, 1), wifiNetwork("HOME", 2, 0),
                                               wifiNetwork("Home", 3, 0)};
    // Home is already in the first list, so access point 4 is left out, while Attic is new and
    // joins. Duplicates within the first list itself are kept.
    const std::vector<BluetoothWiFiInfo> second{wifiNetwork("Home", 4, 0), wifiNetwork("Attic", 5, 1)};
    // The entries start as Home 1, HOME 2, Home 3 and Attic 5. Attic sorts to the front, and the
    // two Home entries swap around HOME because 2.4 GHz goes before 5 GHz within the same exact
    // SSID.
    EXPECT_EQ(descriptions(BluetoothWiFiInfo::mergeDistinctSSIDs(first, second)),
              texts({"Attic/5G/5", "Home/2.4G/3", "HOME/2.4G/2", "Home/5G/1"}));
}

TEST(BluetoothWiFiInfo, RemovingDuplicateSsidsKeepsTheFirstOfEach)
{
    // Access point 3 repeats "B" and is dropped, while "b" counts as another SSID. The result
    // keeps the input order and is not sorted.
    const std::vector<BluetoothWiFiInfo> networks{wifiNetwork("B", 1), wifiNetwork("A", 2), wifiNetwork("B", 3),
                                                  wifiNetwork("b", 4)};
    EXPECT_EQ(descriptions(BluetoothWiFiInfo::removingDuplicateSSIDs(networks)),
              texts({"B/2.4G/1", "A/2.4G/2", "b/2.4G/4"}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
