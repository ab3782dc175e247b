#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// The lights that can be brought onto a Wi-Fi network over Bluetooth LE and the GATT layout they are set up through.
// Every model shares one layout: a set-up service whose characteristics carry the light's one-byte set-up state,
// the Wi-Fi scan and credentials, the certificate upload, the IPv4 address and identify. Each UUID is built from a
// 16-bit short id as 0D27XXXX-F0D4-469D-AFD3-605A6EBBDB13 and compared as a UUID, never as text.
class BluetoothDeviceInfo final {
public:
    BluetoothDeviceInfo() = delete;

    enum class Model : int {
        vantorVellRix = 0,
    };
    static constexpr std::array<Model, 1> allModels{Model::vantorVellRix};
    static std::optional<Model> model(int rawValue);
    // The localised product name the set-up offers the light under (not what it advertises).
    static QString displayName(Model model);

    // Every write to these characteristics is a write with response.
    enum class ShortId : quint16 {
        setupService = 0xFA90,           // advertised; the only service scanned for and discovered
        state = 0xFB93,                  // one State byte; written with wifiScanning to start a Wi-Fi scan
        wifiScanResults = 0xFB94,        // notifications, one scan part each
        wifiCredential = 0xFB95,         // the credential payload
        certificateData = 0xFB9B,        // the numbered packets of the certificate frames
        certificateCommand = 0xFB9C,     // an ASCII command, read back for the light's text answer
        wifiConnectionBehavior = 0xFB9D, // one WifiConnectionBehavior byte, read back
        ipAddress = 0xFB9E,              // notifications: the first four bytes are the light's IPv4 address
        identify = 0xFB9F,               // written with identifyByte
        failureTimerMarker = 0xFBA0,     // only its presence counts: a light without it needs our own join timer
    };
    static QUuid uuid(ShortId shortId);
    static QUuid uuid(quint16 shortId);

    static constexpr char identifyByte = 0x01;

    // The command's UTF-8 bytes, without terminator or length prefix.
    static QByteArray commandData(const QString& command);

    // The light's set-up state: the one byte of the state characteristic.
    enum class State : quint8 {
        notInited = 0,
        inited = 1,
        connected = 2,
        disconnect = 3,
        wifiScanning = 4,
        wifiScanDone = 5,
        wifiCredentialReceived = 6,
        wifiConnected = 7,
        awsConnecting = 8,
        awsConnected = 9,
        close = 10,
        errorScan = 100,
        errorWifiCredentialFail = 101,
        errorWifiConnectFail = 102,
        errorAwsFail = 103,
        errorApiServerFail = 104,
        errorCertificatesNotInstalled = 105,
        errorWrongPassword = 106,
    };
    // Nothing for 11 to 99 and 107 to 255.
    static std::optional<State> state(quint8 rawValue);
    // The case name, for log lines.
    static QString name(State state);

    // How the light chooses among the access points of the chosen network, in the order the set-up offers them.
    enum class WifiConnectionBehavior : quint8 {
        bestRSSI = 1,
        prefer5GHz = 2,
        prefer2_4GHz = 3,
    };
    static constexpr std::array<WifiConnectionBehavior, 3> allBehaviors{
        WifiConnectionBehavior::bestRSSI, WifiConnectionBehavior::prefer5GHz, WifiConnectionBehavior::prefer2_4GHz};
    // Nothing for 0 and from 4 up.
    static std::optional<WifiConnectionBehavior> behavior(quint8 rawValue);
    // The case name, for log lines.
    static QString name(WifiConnectionBehavior behavior);
    // "Automatic", "5 GHz", "2.4 GHz", localised.
    static QString localizedName(WifiConnectionBehavior behavior);

    // Which certificate items a light reported as installed, and how many of its installation-state answers have
    // been counted; kept per light from its first answer on.
    struct CertificateInstallationState {
        bool rootCertificate = false; // "CACR"
        bool deviceChain = false;     // "SRVC"
        bool deviceKey = false;       // "TLSK"
        int retryCount = 0;

        friend bool operator==(const CertificateInstallationState&, const CertificateInstallationState&) = default;
    };
};
