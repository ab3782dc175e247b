#pragma once

#include "bluetooth/records/BluetoothWiFiScan.h"
#include "bluetooth/setup/SetupLink.h"

#include <QByteArray>

struct SetupStatus;

// The Wi-Fi scan of one light: notifications for the scan results are switched on and the light is told to scan
// through its state characteristic; the results arrive as notified parts, gathered in the light's status across
// scans, until a part marked last. Then the notifications are switched off again.
class WiFiScanning final {
public:
    WiFiScanning(const SetupLink& link, SetupStatus& status);

    // False, with nothing sent, for a light without the state or the scan results characteristic: its scan could
    // never report.
    bool start();
    // One notified part of the results: `scanning` while more are to come.
    BluetoothWiFiScan::Progress partReceived(const QByteArray& value);

private:
    const SetupLink& m_link;
    SetupStatus& m_status;
};
