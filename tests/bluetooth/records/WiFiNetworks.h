#pragma once

#include "bluetooth/records/BluetoothWiFiInfo.h"

#include <QByteArray>
#include <QString>

// Networks and their records as a light would report them, for the Wi-Fi tests.
inline BluetoothWiFiInfo
wifiNetwork(const char* ssid, quint8 macLastByte = 1, quint16 band = 0,
            BluetoothWiFiInfo::SecurityType security = BluetoothWiFiInfo::SecurityType::wpa2AesPsk, qint16 rssi = -40)
{
    return BluetoothWiFiInfo({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, macLastByte}, 6, rssi, band, security,
                             QString::fromUtf8(ssid), 0);
}

inline QByteArray wifiRecord(const BluetoothWiFiInfo& network)
{
    return network.record().value();
}
