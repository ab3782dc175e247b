#include "tests/support/setuplight/SetupReportLog.h"

#include <utility>

QStringList SetupReportLog::takeEvents()
{
    return std::exchange(m_events, {});
}

void SetupReportLog::invalidBluetoothAccessState(BluetoothAccessState state)
{
    m_events.append(QStringLiteral("access ") + bluetoothAccessStateName(state));
}

void SetupReportLog::bluetoothDidPowerOn()
{
    m_events.append(QStringLiteral("powered on"));
}

void SetupReportLog::didDiscoverBluetoothDevice(const QUuid&, const QString& name)
{
    m_events.append(QStringLiteral("discovered ") + name);
}

void SetupReportLog::didRemoveBluetoothDevice(const QUuid&)
{
    m_events.append(QStringLiteral("removed"));
}

void SetupReportLog::didUploadCertificatesToBluetoothDevice(const QUuid&)
{
    m_events.append(QStringLiteral("certificates installed"));
}

void SetupReportLog::didFailToUploadCertificatesToBluetoothDevice(const QUuid&, const QString&)
{
    m_events.append(QStringLiteral("certificates failed"));
}

void SetupReportLog::didReadWiFiNetworksFromBluetooth(const QUuid&, const std::vector<BluetoothWiFiInfo>& networks)
{
    QStringList names;
    for (const BluetoothWiFiInfo& network : networks) {
        names.append(network.ssid());
    }
    m_events.append(QStringLiteral("networks ") + names.join(QLatin1Char(',')));
}

void SetupReportLog::didFailToReadWiFiNetworksFromBluetooth(const QUuid&)
{
    m_events.append(QStringLiteral("no networks"));
}

void SetupReportLog::bluetoothDidReceiveIPAddress(const QUuid&, const QString& address)
{
    m_events.append(QStringLiteral("address ") + address);
}

void SetupReportLog::bluetoothDidConnectToWiFi(const QUuid&)
{
    m_events.append(QStringLiteral("joined"));
}

void SetupReportLog::bluetoothDidFailToConnectToWiFi(const QUuid&)
{
    m_events.append(QStringLiteral("join failed"));
}
