/*
 * Converts between the set-up protocol's raw numbers, UUIDs and command bytes and the typed values
 * the program uses. States and connection behaviours go through constant tables that serve both
 * directions, while display texts come from switches. Nothing here keeps state. A new enumerator
 * needs its table row or switch case here as well as its declaration.
 */
#include "bluetooth/records/BluetoothDeviceInfo.h"

#include "bluetooth/records/CaseNames.h"

#include <QCoreApplication>

namespace {

using State = BluetoothDeviceInfo::State;
using WifiConnectionBehavior = BluetoothDeviceInfo::WifiConnectionBehavior;

// Eleven progress states (0 to 10) and seven errors (100 to 106) make the 18 rows; the count in
// the type must follow any change.
constexpr CaseNames<State, 18> stateNames{{{
    {State::notInited, "notInited"},
    {State::inited, "inited"},
    {State::connected, "connected"},
    {State::disconnect, "disconnect"},
    {State::wifiScanning, "wifiScanning"},
    {State::wifiScanDone, "wifiScanDone"},
    {State::wifiCredentialReceived, "wifiCredentialReceived"},
    {State::wifiConnected, "wifiConnected"},
    {State::awsConnecting, "awsConnecting"},
    {State::awsConnected, "awsConnected"},
    {State::close, "close"},
    {State::errorScan, "errorScan"},
    {State::errorWifiCredentialFail, "errorWifiCredentialFail"},
    {State::errorWifiConnectFail, "errorWifiConnectFail"},
    {State::errorAwsFail, "errorAwsFail"},
    {State::errorApiServerFail, "errorApiServerFail"},
    {State::errorCertificatesNotInstalled, "errorCertificatesNotInstalled"},
    {State::errorWrongPassword, "errorWrongPassword"},
}}};

constexpr CaseNames<WifiConnectionBehavior, 3> behaviorNames{{{
    {WifiConnectionBehavior::bestRSSI, "bestRSSI"},
    {WifiConnectionBehavior::prefer5GHz, "prefer5GHz"},
    {WifiConnectionBehavior::prefer2_4GHz, "prefer2_4GHz"},
}}};

} // namespace

std::optional<BluetoothDeviceInfo::Model> BluetoothDeviceInfo::model(int rawValue)
{
    // Compared with the listed models instead of cast, so an unknown number never becomes a Model:
    // 0 gives vantorVellRix, 1 gives nothing.
    for (const Model candidate : allModels) {
        if (static_cast<int>(candidate) == rawValue) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString BluetoothDeviceInfo::displayName(Model model)
{
    switch (model) {
    case Model::vantorVellRix:
        return QCoreApplication::translate("BluetoothDeviceInfo", "Vantor Vell Rix");
    }
    // Reached only by a value outside the enumerators handled above. The switch has no default, so
    // compilers can warn about a forgotten case.
    qFatal("BluetoothDeviceInfo: model without a name");
}

QUuid BluetoothDeviceInfo::uuid(ShortId shortId)
{
    return uuid(static_cast<quint16>(shortId));
}

// For setupService, 0x0D270000 | 0xFA90 gives 0x0D27FA90. A 16-bit id cannot touch the upper half.
QUuid BluetoothDeviceInfo::uuid(quint16 shortId)
{
    // 0D27XXXX-F0D4-469D-AFD3-605A6EBBDB13: the short id fills the low half of the first field.
    return QUuid(0x0D270000U | shortId, 0xF0D4, 0x469D, 0xAF, 0xD3, 0x60, 0x5A, 0x6E, 0xBB, 0xDB, 0x13);
}

QByteArray BluetoothDeviceInfo::commandData(const QString& command)
{
    return command.toUtf8();
}

// The byte is looked up, not cast: 100 gives errorScan, 99 gives nothing.
std::optional<BluetoothDeviceInfo::State> BluetoothDeviceInfo::state(quint8 rawValue)
{
    return stateNames.value(rawValue);
}

QString BluetoothDeviceInfo::name(State state)
{
    return stateNames.name(state);
}

std::optional<BluetoothDeviceInfo::WifiConnectionBehavior> BluetoothDeviceInfo::behavior(quint8 rawValue)
{
    return behaviorNames.value(rawValue);
}

QString BluetoothDeviceInfo::name(WifiConnectionBehavior behavior)
{
    return behaviorNames.name(behavior);
}

QString BluetoothDeviceInfo::localizedName(WifiConnectionBehavior behavior)
{
    // The texts stand as literals inside translate() because Qt's extraction tool collects only
    // literals.
    switch (behavior) {
    case WifiConnectionBehavior::bestRSSI:
        return QCoreApplication::translate("BluetoothDeviceInfo", "Automatic");
    case WifiConnectionBehavior::prefer5GHz:
        return QCoreApplication::translate("BluetoothDeviceInfo", "5 GHz");
    case WifiConnectionBehavior::prefer2_4GHz:
        return QCoreApplication::translate("BluetoothDeviceInfo", "2.4 GHz");
    }
    qFatal("BluetoothDeviceInfo: connection behaviour without a title");
}
