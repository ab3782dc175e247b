#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/setup/BluetoothAccessState.h"
#include "bluetooth/setup/CertificateInstallation.h"
#include "bluetooth/setup/WiFiJoin.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class BluetoothDeviceSetupDelegate;
class BluetoothRadio;
class Clock;
struct SetupAdvertisement;
struct SetupStatus;

// Brings new lights onto the Wi-Fi network over Bluetooth LE, for the set-up window.
//
// Lifecycle: created idle; start() watches the radio and scans for the set-up service whenever the radio is powered
// on (an unusable radio is reported as an access state and waited out); stop() ends the scan and forgets every light
// and its progress, ending every connection. Lights whose advertisements pass the filter are offered; a light is
// removed when its connection fails or ends.
//
// Per light, once connected: its set-up service and characteristics are discovered and IPv4 notifications switched
// on; then the pending command runs. For a Wi-Fi scan, the light's certificates are checked and installed first
// (CertificateInstallation), then it scans and reports its networks (WiFiScanning). After the user's choice, the
// light is handed the network and followed until it has joined or failed (WiFiJoin). The state reads end with the
// light's connection; the join's failure timer runs on after a disconnect, so a light that drops its link after
// taking the credential still ends its join with a report, and it ends with stop().
//
// Every flow ends in a report, also where the light gives nothing more to wait for: a missing characteristic, a
// refused write, an answer that is no answer, a failed scan.
//
// Everything runs on the main thread; every report is a call of the delegate's, made as it happens.
class BluetoothDeviceSetupManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothDeviceSetupManager)

public:
    using WifiConnectionBehavior = BluetoothDeviceInfo::WifiConnectionBehavior;

    // `dataFolder` holds the installation's certificate authority. The radio, the clock and the delegate outlive
    // the manager.
    BluetoothDeviceSetupManager(std::vector<BluetoothDeviceInfo::Model> deviceInfos, BluetoothRadio& radio,
                                Clock& clock, QString dataFolder, BluetoothDeviceSetupDelegate& delegate,
                                QObject* parent = nullptr);
    ~BluetoothDeviceSetupManager() override;

    void start();
    void stop();

    // Each is false, with a logged reason, for a light that is not offered.
    bool connectAndStartWifiScanForPeripheral(const QUuid& identifier);
    bool connectAndIdentifyPeripheral(const QUuid& identifier);
    // Keeps the network and password for the light and writes the connection behaviour; the credential follows
    // once the light has echoed it. False when the light is not offered or lacks the behaviour characteristic.
    bool setWiFiCredentials(const QUuid& identifier, const BluetoothWiFiInfo& wiFiInfo, std::optional<QString> password,
                            WifiConnectionBehavior behavior);

    // The light's progress, made on first use.
    SetupStatus& setupStatus(const QUuid& identifier);
    bool isUnknownPeripheral(const QUuid& identifier) const;
    bool connectPeripheral(const QUuid& identifier);

private:
    enum class PostConnectCommand { none, wifiScan, identify };

    // False, with a logged reason, for a light that is not offered.
    bool isOffered(const QUuid& identifier) const;

    // Radio events.
    void radioStateChanged();
    void bluetoothManagerPoweredOn();
    void peripheralDiscovered(const QUuid& identifier, const SetupAdvertisement& advertisement);
    void peripheralConnected(const QUuid& identifier);
    void peripheralFailedToConnect(const QUuid& identifier, const QString& error);
    void peripheralDisconnected(const QUuid& identifier, const QString& error);
    void removePeripheral(const QUuid& identifier);
    void servicesDiscovered(const QUuid& identifier);
    void characteristicsDiscovered(const QUuid& identifier, const QUuid& service);
    void notificationStateUpdated(const QUuid& identifier, const QUuid& characteristic, const QString& error);
    void valueWritten(const QUuid& identifier, const QUuid& characteristic, const QString& error);
    // Ends the flow that waited for the refused write.
    void writeFailed(const QUuid& identifier, const QUuid& characteristic);
    void valueUpdated(const QUuid& identifier, const QUuid& characteristic, const QByteArray& value);

    // The session.
    SetupLink link(const QUuid& identifier) const;
    void stateResultReceived(const QUuid& identifier, const QByteArray& value);
    void writeIdentifyCommand(const QUuid& identifier);

    // The flows.
    void certificateCommandResultReceived(const QUuid& identifier, const QByteArray& value);
    void certificateStepDone(const QUuid& identifier, const CertificateInstallation::Outcome& outcome);
    void writeWifiScanningState(const QUuid& identifier);
    void wifiScanningResultReceived(const QUuid& identifier, const QByteArray& value);

    std::vector<BluetoothDeviceInfo::Model> m_deviceInfos;
    BluetoothRadio& m_radio;
    QString m_dataFolder;
    BluetoothDeviceSetupDelegate& m_delegate;
    bool m_started = false;
    // The offered lights in order of discovery, with their model.
    std::vector<std::pair<QUuid, BluetoothDeviceInfo::Model>> m_peripherals;
    // Declared before the statuses: the join's timers live in them and go first.
    WiFiJoin m_wifiJoin;
    std::map<QUuid, std::unique_ptr<SetupStatus>> m_setupStatuses;
    PostConnectCommand m_postConnectCommand = PostConnectCommand::none;
};
