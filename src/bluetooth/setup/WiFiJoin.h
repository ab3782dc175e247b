#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/setup/SetupLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

class BluetoothDeviceSetupDelegate;
class BluetoothRadio;
class Clock;
struct SetupStatus;

// Hands a light the network the user chose and follows it until it has joined or failed, for every light of the
// set-up. The connection behaviour is written first; once the light echoes it, the credential follows and the
// light's state is read, then read again every 500 ms while the light is busy (also while it scans). A light
// without the failure-timer marker gets 60 seconds from the credential write; its address, or a state that ends the
// join, stops that timer. The timers live in the light's status, so they end with it. The address and the join's end
// go to the set-up's delegate.
class WiFiJoin final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WiFiJoin)

public:
    using WifiConnectionBehavior = BluetoothDeviceInfo::WifiConnectionBehavior;

    static constexpr std::chrono::milliseconds statePollInterval{500};
    static constexpr std::chrono::seconds wiFiCredentialFailedTimeout{60};

    // The radio, the clock and the delegate outlive the join.
    WiFiJoin(BluetoothRadio& radio, Clock& clock, BluetoothDeviceSetupDelegate& delegate, QObject* parent = nullptr);

    // Keeps the network and password and writes the connection behaviour; false when the light lacks its
    // characteristic.
    bool setWiFiCredentials(SetupStatus& status, const BluetoothWiFiInfo& wiFiInfo, std::optional<QString> password,
                            WifiConnectionBehavior behavior);
    // The behaviour read back after its write: the credential goes now.
    void wifiConnectionBehaviorReceived(SetupStatus& status, const QByteArray& value);
    // The light has the password now: our copy goes.
    void wifiCredentialWritten(SetupStatus& status);
    void ipAddressReceived(SetupStatus& status, const QByteArray& value);

    // Reads the light's state again after the poll interval.
    void scheduleStateRead(SetupStatus& status);
    // The light's state ended the join.
    void finishJoin(SetupStatus& status, bool joined);

private:
    SetupLink link(const QUuid& identifier) const;
    void readState(const QUuid& identifier);
    bool writeWiFiConnectionBehavior(const QUuid& identifier, WifiConnectionBehavior behavior);
    bool writeWiFiCredential(SetupStatus& status);

    BluetoothRadio& m_radio;
    Clock& m_clock;
    BluetoothDeviceSetupDelegate& m_delegate;
};
