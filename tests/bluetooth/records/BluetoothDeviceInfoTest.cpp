/*
 * Pins the fixed tables of BluetoothDeviceInfo: short ids to full UUIDs, raw numbers to states,
 * connection behaviours and models, and the names given to them. Each test passes literal inputs
 * and shares no state with the others, so they can run in any order. A raw number outside its
 * table must come back as an empty optional, not as some neighbouring value.
 */
#include "bluetooth/records/BluetoothDeviceInfo.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using ShortId = BluetoothDeviceInfo::ShortId;
using State = BluetoothDeviceInfo::State;
using WifiConnectionBehavior = BluetoothDeviceInfo::WifiConnectionBehavior;

TEST(BluetoothDeviceInfo, UuidsAreBuiltFromTheShortIds)
{
    // The expected texts differ only in the second half of the first group, such as FA90 against
    // FB93.
    const std::pair<ShortId, const char*> cases[] = {
        {ShortId::setupService, "0D27FA90-F0D4-469D-AFD3-605A6EBBDB13"},
        {ShortId::state, "0D27FB93-F0D4-469D-AFD3-605A6EBBDB13"},
        {ShortId::identify, "0D27FB9F-F0D4-469D-AFD3-605A6EBBDB13"},
        {ShortId::failureTimerMarker, "0D27FBA0-F0D4-469D-AFD3-605A6EBBDB13"},
    };
    for (const auto& [shortId, text] : cases) {
        const QUuid uuid = BluetoothDeviceInfo::uuid(shortId);
        EXPECT_EQ(uuid, QUuid(QLatin1String(text))) << text;
        // A mistyped literal would parse to a null QUuid, so the text is compared too; toString()
        // gives lower case, hence toUpper().
        EXPECT_EQ(uuid.toString(QUuid::WithoutBraces).toUpper(), QLatin1String(text));
    }
    EXPECT_NE(BluetoothDeviceInfo::uuid(ShortId::wifiScanResults), BluetoothDeviceInfo::uuid(ShortId::wifiCredential));
}

TEST(BluetoothDeviceInfo, StateTable)
{
    // Rows sit on both sides of each gap: 10 maps but 11 does not, 99 does not but 100 does, 106
    // maps but 107 does not.
    const std::pair<quint8, std::optional<State>> cases[] = {
        {0, State::notInited},
        {4, State::wifiScanning},
        {10, State::close},
        {11, std::nullopt},
        {99, std::nullopt},
        {100, State::errorScan},
        {106, State::errorWrongPassword},
        {107, std::nullopt},
        {255, std::nullopt},
    };
    for (const auto& [raw, state] : cases) {
        // The cast makes a failure print a number; a quint8 would be streamed as a character.
        EXPECT_EQ(BluetoothDeviceInfo::state(raw), state) << int(raw);
    }
    EXPECT_EQ(BluetoothDeviceInfo::name(State::errorCertificatesNotInstalled),
              QStringLiteral("errorCertificatesNotInstalled"));
    EXPECT_EQ(BluetoothDeviceInfo::name(State::wifiCredentialReceived), QStringLiteral("wifiCredentialReceived"));
}

TEST(BluetoothDeviceInfo, ConnectionBehaviours)
{
    // 0 and 4 lie just outside the accepted values, which run from bestRSSI at 1 to prefer2_4GHz
    // at 3.
    EXPECT_FALSE(BluetoothDeviceInfo::behavior(0).has_value());
    EXPECT_FALSE(BluetoothDeviceInfo::behavior(4).has_value());
    EXPECT_EQ(BluetoothDeviceInfo::behavior(3), WifiConnectionBehavior::prefer2_4GHz);
    EXPECT_EQ(static_cast<quint8>(WifiConnectionBehavior::bestRSSI), 1);
    QStringList titles;
    QStringList names;
    // Joining the results checks the order and number of allBehaviors along with the texts.
    for (const WifiConnectionBehavior behavior : BluetoothDeviceInfo::allBehaviors) {
        titles.append(BluetoothDeviceInfo::localizedName(behavior));
        names.append(BluetoothDeviceInfo::name(behavior));
    }
    EXPECT_EQ(titles.join(QLatin1Char('|')), QStringLiteral("Automatic|5 GHz|2.4 GHz"));
    EXPECT_EQ(names.join(QLatin1Char('|')), QStringLiteral("bestRSSI|prefer5GHz|prefer2_4GHz"));
}

TEST(BluetoothDeviceInfo, ModelsAndCommands)
{
    EXPECT_EQ(BluetoothDeviceInfo::model(0), BluetoothDeviceInfo::Model::vantorVellRix);
    EXPECT_FALSE(BluetoothDeviceInfo::model(1).has_value());
    EXPECT_FALSE(BluetoothDeviceInfo::model(-1).has_value());
    EXPECT_EQ(BluetoothDeviceInfo::displayName(BluetoothDeviceInfo::Model::vantorVellRix),
              QStringLiteral("Vantor Vell Rix"));
    EXPECT_EQ(BluetoothDeviceInfo::commandData(QStringLiteral("CMD_INST_STATE")), QByteArray("CMD_INST_STATE"));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(BluetoothDeviceInfo::CertificateInstallationState{},
              (BluetoothDeviceInfo::CertificateInstallationState{false, false, false, 0}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
