#pragma once

#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/setup/BluetoothAccessState.h"

#include <QString>
#include <QUuid>

#include <vector>

// What the set-up manager reports to the one object that follows it (the set-up window's flow). Every report is
// made on the main thread, from within the manager's own handling of a radio event or timer.
class BluetoothDeviceSetupDelegate {
public:
    BluetoothDeviceSetupDelegate() = default;
    virtual ~BluetoothDeviceSetupDelegate() = default;
    BluetoothDeviceSetupDelegate(const BluetoothDeviceSetupDelegate&) = delete;
    BluetoothDeviceSetupDelegate& operator=(const BluetoothDeviceSetupDelegate&) = delete;

    virtual void invalidBluetoothAccessState(BluetoothAccessState state) = 0;
    virtual void bluetoothDidPowerOn() = 0;
    virtual void didDiscoverBluetoothDevice(const QUuid& deviceIdentifier, const QString& name) = 0;
    virtual void didRemoveBluetoothDevice(const QUuid& deviceIdentifier) = 0;
    virtual void didUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier) = 0;
    // The certificate exchange ended without the light holding its items; nothing more happens until a new run.
    virtual void didFailToUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier, const QString& reason) = 0;
    virtual void didReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier,
                                                  const std::vector<BluetoothWiFiInfo>& networks) = 0;
    // The light's scan ended without a network it could be given (none, or only open ones), failed, or could not
    // be started.
    virtual void didFailToReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier) = 0;
    virtual void bluetoothDidReceiveIPAddress(const QUuid& deviceIdentifier, const QString& address) = 0;
    virtual void bluetoothDidConnectToWiFi(const QUuid& deviceIdentifier) = 0;
    // Also when the behaviour or the credential could not be sent at all.
    virtual void bluetoothDidFailToConnectToWiFi(const QUuid& deviceIdentifier) = 0;
};
