/*
 * Feeds a scan one part after another and checks the networks it gathers and the progress it
 * returns. Each part made here carries a header and a complete record from a simulated network.
 * Repeated access points, open networks and damaged records add nothing to the list, yet a last
 * part still ends the scan. Whether it ends with or without networks depends on what the list
 * holds at that moment, and the list carries over into a later scan on the same object.
 */
#include "bluetooth/records/BluetoothWiFiScan.h"

#include "tests/bluetooth/records/WiFiNetworks.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Progress = BluetoothWiFiScan::Progress;
using SecurityType = BluetoothWiFiInfo::SecurityType;

// The header bytes are little-endian, so 0080 is 0x8000 with the last-part bit set and 0100 is a
// plain 0x0001.
QByteArray part(const BluetoothWiFiInfo& network, bool last = false)
{
    return QByteArray::fromHex(last ? "0080" : "0100") + wifiRecord(network);
}

// The RSSI in the text shows which report of an access point was kept, since a repeat differs from
// the first in nothing else.
std::vector<QString> ssidsAndRssis(const std::vector<BluetoothWiFiInfo>& networks)
{
    std::vector<QString> texts;
    for (const BluetoothWiFiInfo& network : networks) {
        texts.push_back(network.ssid() + QLatin1Char('@') + QString::number(network.rssi()));
    }
    return texts;
}

TEST(BluetoothWiFiScan, AnAccessPointReportedAgainKeepsItsFirstReport)
{
    LogCapture capture;
    BluetoothWiFiScan scan(QStringLiteral("light"));
    EXPECT_EQ(scan.addPart(part(wifiNetwork("A", 1, 0, SecurityType::wpa2AesPsk, -40))), Progress::scanning);
    EXPECT_EQ(scan.addPart(part(wifiNetwork("B", 2))), Progress::scanning);
    // The same SSID from a second access point is a network of its own.
    EXPECT_EQ(scan.addPart(part(wifiNetwork("B", 3))), Progress::scanning);
    // This repeats access point 1 with -90 instead of -40. The repeat is not stored, but its
    // last-part bit still ends the scan.
    EXPECT_EQ(scan.addPart(part(wifiNetwork("A", 1, 0, SecurityType::wpa2AesPsk, -90), true)), Progress::ended);
    EXPECT_EQ(ssidsAndRssis(scan.networks()),
              (std::vector<QString>{QStringLiteral("A@-40"), QStringLiteral("B@-40"), QStringLiteral("B@-40")}));
    EXPECT_EQ(capture.count(QStringLiteral("peripheral: light wifi network found: A-wpa2AesPsk-2.4G-")), 1);
    // Four parts arrived, and the line says 3 because the repeated access point is not counted.
    EXPECT_EQ(capture.count(QStringLiteral("peripheral: light wifi result read 3 parts, DONE")), 1);
}

TEST(BluetoothWiFiScan, OpenNetworksAreDroppedAndAScanOfOnlyThoseEndsWithoutNetworks)
{
    LogCapture capture;
    BluetoothWiFiScan scan(QStringLiteral("light"));
    EXPECT_EQ(scan.addPart(part(wifiNetwork("Cafe", 1, 0, SecurityType::open))), Progress::scanning);
    // The list is still empty when the last part arrives, which is what separates this result from
    // a plain end.
    EXPECT_EQ(scan.addPart(part(wifiNetwork("Lobby", 2, 1, SecurityType::open), true)), Progress::endedWithoutNetworks);
    EXPECT_TRUE(scan.networks().empty());
    EXPECT_EQ(capture.count(QStringLiteral("peripheral: light will ignore unsupported network: Cafe-open-2.4G-")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("wifi result read 0 parts, DONE")), 1);
}

TEST(BluetoothWiFiScan, TheLastPartEndsTheScanWhateverItsRecordHeld)
{
    BluetoothWiFiScan scan(QStringLiteral("light"));
    ASSERT_EQ(scan.addPart(part(wifiNetwork("Home", 1))), Progress::scanning);
    QByteArray badCrc = part(wifiNetwork("Attic", 2), true);
    // The record no longer passes its CRC check, but the header in front of it is intact and still
    // carries the last-part bit. The scan ends with the Home network it already had.
    badCrc[badCrc.size() - 1] = static_cast<char>(badCrc[badCrc.size() - 1] ^ 0xFF);
    EXPECT_EQ(scan.addPart(badCrc), Progress::ended);

    BluetoothWiFiScan openLast(QStringLiteral("light"));
    ASSERT_EQ(openLast.addPart(part(wifiNetwork("Home", 1))), Progress::scanning);
    EXPECT_EQ(openLast.addPart(part(wifiNetwork("Cafe", 2, 0, SecurityType::open), true)), Progress::ended);
    EXPECT_EQ(openLast.networks().size(), 1U);
}

TEST(BluetoothWiFiScan, PartsThatDoNotParseAreSkippedAndNeverEndTheScan)
{
    LogCapture capture;
    BluetoothWiFiScan scan(QStringLiteral("light"));
    // Two bytes hold no record: even with the last-part bit the scan cannot be taken as ended.
    EXPECT_EQ(scan.addPart(QByteArray::fromHex("0080")), Progress::scanning);
    EXPECT_EQ(capture.count(QStringLiteral("Wrong WiFi result data length (need more than 2, got only 2)")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("peripheral: light could not parse WiFi result data")), 1);
    // One refused part leaves two lines, one from parsing the part and one from the scan that
    // names the peripheral.
    EXPECT_EQ(capture.lines().size(), 2U);

    // One step further than the two-byte part: the header is readable, but 18 record bytes are one
    // too few for a network, so the record is what fails. The header 0x0001 lacks the last-part
    // bit, so the scan goes on.
    EXPECT_EQ(scan.addPart(QByteArray::fromHex("0100") + QByteArray(18, '\0')), Progress::scanning);
    EXPECT_EQ(capture.count(QStringLiteral("peripheral: light wifi scan part could not be parsed into info")), 1);
    EXPECT_TRUE(scan.networks().empty());
}

TEST(BluetoothWiFiScan, ALaterScanAddsToTheNetworksOfTheFirst)
{
    BluetoothWiFiScan scan(QStringLiteral("light"));
    scan.addPart(part(wifiNetwork("A", 1)));
    ASSERT_EQ(scan.addPart(part(wifiNetwork("B", 2), true)), Progress::ended);
    // The scan has already ended once and takes parts again without a reset. A is known from the
    // first round and is not added twice, so only C is new.
    scan.addPart(part(wifiNetwork("A", 1)));
    EXPECT_EQ(scan.addPart(part(wifiNetwork("C", 3), true)), Progress::ended);
    EXPECT_EQ(ssidsAndRssis(scan.networks()),
              (std::vector<QString>{QStringLiteral("A@-40"), QStringLiteral("B@-40"), QStringLiteral("C@-40")}));
}

// The peripheral's name is outside text: a placeholder in it must not pick up the other arguments of a line.
TEST(BluetoothWiFiScan, APeripheralNameIsNeverAFormat)
{
    LogCapture capture;
    BluetoothWiFiScan scan(QStringLiteral("light %2"));
    scan.addPart(part(wifiNetwork("A", 1), true));
    EXPECT_EQ(capture.count(QStringLiteral("peripheral: light %2 wifi result read 1 parts, DONE")), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
