#pragma once

#include "bluetooth/setup/BluetoothDeviceSetupDelegate.h"

#include <QStringList>

// Writes every report of a set-up manager down as one line ("discovered Vantor Vell Rix", "networks Home,Guest",
// "join failed"), so that a test compares what the manager said, in its order, with one list.
class SetupReportLog final : public BluetoothDeviceSetupDelegate {
public:
    // The lines since the last take, oldest first.
    QStringList takeEvents();

    void invalidBluetoothAccessState(BluetoothAccessState state) override;
    void bluetoothDidPowerOn() override;
    void didDiscoverBluetoothDevice(const QUuid& deviceIdentifier, const QString& name) override;
    void didRemoveBluetoothDevice(const QUuid& deviceIdentifier) override;
    void didUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier) override;
    void didFailToUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier, const QString& reason) override;
    void didReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier,
                                          const std::vector<BluetoothWiFiInfo>& networks) override;
    void didFailToReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier) override;
    void bluetoothDidReceiveIPAddress(const QUuid& deviceIdentifier, const QString& address) override;
    void bluetoothDidConnectToWiFi(const QUuid& deviceIdentifier) override;
    void bluetoothDidFailToConnectToWiFi(const QUuid& deviceIdentifier) override;

private:
    QStringList m_events;
};
