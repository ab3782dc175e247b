/*
 * Checks how a Wi-Fi network and an optional password become the bytes sent to a light, and what
 * happens to the password on the way. record() yields the fields with a CRC behind them, payload()
 * puts a length byte in front of that, and both results hold either SecretBytes or an Error. The
 * parameterized cases walk the size and encoding limits with a log capture running, so the reason
 * for a refusal and the absence of the password from the log are checked together. The last tests
 * cover wiping and moving, after which the emptied credential reports no password.
 */
#include "bluetooth/records/BluetoothWiFiCredential.h"

#include "bluetooth/records/Crc16.h"
#include "tests/bluetooth/records/WiFiNetworks.h"
#include "tests/support/LogCapture.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Error = BluetoothWiFiCredential::Error;
using SecurityType = BluetoothWiFiInfo::SecurityType;

// std::get throws if the result holds an Error, which fails the calling test. toByteArray()
// copies, so the returned bytes outlive the temporary result they came from.
QByteArray bytesOf(const BluetoothWiFiCredential::Result& result)
{
    return std::get<SecretBytes>(result).view().toByteArray();
}

TEST(BluetoothWiFiCredential, RecordOfAnOpenNetworkWithoutPassword)
{
    // A missing password is written as length 0: c800 is security 200 and 0200 the SSID length 2,
    // both little-endian, then 0000, the two letters and the CRC 0xB760 as 60b7.
    const BluetoothWiFiCredential credential(wifiNetwork("ab", 1, 0, SecurityType::wpa2AesPsk), std::nullopt);
    const QByteArray head = QByteArray::fromHex("c800020000006162");
    EXPECT_EQ(bytesOf(credential.record()).toHex(), (head + QByteArray::fromHex("60b7")).toHex());
    // The payload is the record behind its own length: 9 bytes plus the SSID.
    EXPECT_EQ(bytesOf(credential.payload()).toHex(),
              (QByteArray::fromHex("0b") + head + QByteArray::fromHex("60b7")).toHex());
}

TEST(BluetoothWiFiCredential, RecordCarriesSecurityLengthsAndCrc)
{
    // The password has 8 characters but 9 UTF-8 bytes, and its length field must hold the 9. With
    // 6 bytes of fields and 4 of SSID the CRC starts at offset 19, and the record is 21 bytes
    // long.
    const BluetoothWiFiCredential credential(wifiNetwork("Home", 1, 0, SecurityType::wpa3AesPsk),
                                             QString::fromUtf8("pässword"));
    const QByteArray record = bytesOf(credential.record());
    EXPECT_EQ(record.first(6), QByteArray::fromHex("2c0104000900"));
    EXPECT_EQ(record.sliced(6, 13), QByteArray("Home") + QString::fromUtf8("pässword").toUtf8());
    EXPECT_EQ(qFromLittleEndian<quint16>(record.constData() + 19), setupCrc16(record.first(19)));
    EXPECT_EQ(record.size(), 21);
}

struct LimitCase {
    const char* name;
    QString ssid;
    std::optional<QString> password;
    std::optional<Error> error; // nothing: accepted
    qsizetype payloadLength;
};

class BluetoothWiFiCredentialLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BluetoothWiFiCredentialLimits, APayloadTheLightCannotTakeIsRefusedWithItsReason)
{
    const LimitCase& c = GetParam();
    LogCapture capture;
    const BluetoothWiFiCredential credential(
        BluetoothWiFiInfo({1, 2, 3, 4, 5, 6}, 1, -50, 0, SecurityType::wpa2AesPsk, c.ssid, 0), c.password);
    const BluetoothWiFiCredential::Result payload = credential.payload();
    if (c.error) {
        ASSERT_TRUE(std::holds_alternative<Error>(payload));
        EXPECT_EQ(std::get<Error>(payload), *c.error);
        EXPECT_EQ(capture.count(BluetoothWiFiCredential::errorText(*c.error)), 1);
    } else {
        ASSERT_TRUE(std::holds_alternative<SecretBytes>(payload));
        const QByteArrayView bytes = std::get<SecretBytes>(payload).view();
        EXPECT_EQ(bytes.size(), c.payloadLength);
        // The length byte counts itself too, so it equals the size of the whole payload.
        EXPECT_EQ(static_cast<quint8>(bytes[0]), c.payloadLength);
        EXPECT_TRUE(capture.lines().empty());
    }
    // Whatever happens, the password never reaches a log line.
    if (c.password && !c.password->isEmpty()) {
        // Searching for the first 20 characters also finds a long password that was logged cut
        // short. An empty password is left out because contains() is true for an empty text.
        for (const LogCapture::Line& line : capture.lines()) {
            EXPECT_FALSE(line.message.contains(c.password->left(20))) << line.message.toStdString();
        }
    }
}

const QString ssid32(32, QLatin1Char('s'));
// A lone high surrogate has no UTF-8 form.
const QString unpaired = QStringLiteral("ab") + QChar(0xD800);

// The fixed cost is 1 length byte, 6 bytes of fields and 2 of CRC, so 9 + 32 + 63 = 104 fits and
// one more password byte does not. A password of 65534 bytes is refused for the whole payload but
// one of 65535 for its own field, so the field limit has to be checked before the total.
INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothWiFiCredentialLimits,
    ::testing::Values(
        LimitCase{"largestThatFits", ssid32, QString(63, QLatin1Char('p')), std::nullopt, 104},
        LimitCase{"oneByteOver", ssid32, QString(64, QLatin1Char('p')), Error::payloadTooLong, 0},
        // Two-byte characters count as two.
        LimitCase{"multiByteCharactersOver", ssid32, QString(32, QChar(0xE4)), Error::payloadTooLong, 0},
        LimitCase{"openNetwork", ssid32, std::nullopt, std::nullopt, 41},
        LimitCase{"passwordFieldFull", QStringLiteral("Home"), QString(65534, QLatin1Char('p')), Error::payloadTooLong,
                  0},
        LimitCase{"passwordOverItsField", QStringLiteral("Home"), QString(65535, QLatin1Char('p')),
                  Error::passwordTooLong, 0},
        LimitCase{"ssidOverItsField", QString(65535, QLatin1Char('s')), std::nullopt, Error::ssidTooLong, 0},
        LimitCase{"passwordNotEncodable", QStringLiteral("Home"), unpaired, Error::passwordNotEncodable, 0},
        LimitCase{"ssidNotEncodable", unpaired, QStringLiteral("secret"), Error::ssidNotEncodable, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BluetoothWiFiCredential, AWipedCredentialBuildsNoPayloadAgain)
{
    BluetoothWiFiCredential credential(wifiNetwork("Home"), QStringLiteral("hunter22"));
    ASSERT_TRUE(std::holds_alternative<SecretBytes>(credential.payload()));
    credential.wipe();
    EXPECT_TRUE(credential.isWiped());
    EXPECT_FALSE(credential.hasPassword());
    // Not an empty password in its place: the light would be told the wrong one.
    const BluetoothWiFiCredential::Result again = credential.payload();
    ASSERT_TRUE(std::holds_alternative<Error>(again));
    EXPECT_EQ(std::get<Error>(again), Error::wiped);
    // Wiping takes only the password; the network stays readable.
    EXPECT_EQ(credential.network().ssid(), QStringLiteral("Home"));
}

TEST(BluetoothWiFiCredential, MovingHandsThePasswordOver)
{
    BluetoothWiFiCredential first(wifiNetwork("Home"), QStringLiteral("hunter22"));
    BluetoothWiFiCredential second(std::move(first));
    EXPECT_TRUE(second.hasPassword());
    EXPECT_FALSE(first.hasPassword()); // NOLINT(bugprone-use-after-move): the source gives its password up

    // The target starts with a network and password of its own, so the checks below show that the
    // assignment replaces both.
    BluetoothWiFiCredential third(wifiNetwork("Attic"), QStringLiteral("other"));
    third = std::move(second);
    EXPECT_EQ(third.network().ssid(), QStringLiteral("Home"));
    // The payload ends in 8 password bytes and 2 CRC bytes, so the first 8 of the last 10 are the
    // password.
    EXPECT_EQ(bytesOf(third.payload()).right(10).left(8), QByteArray("hunter22"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
