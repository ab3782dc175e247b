/*
 * Runs one light's Wi-Fi scan over its setup link. start() subscribes to the results and then
 * writes the scanning state; partReceived() feeds what arrives to the scan object in the light's
 * status. That object, not this class, holds the gathered parts, so they stay when this object
 * goes.
 */
#include "bluetooth/setup/WiFiScanning.h"

#include "bluetooth/setup/SetupStatus.h"
#include "foundation/logging/Logger.h"

namespace {

using ShortId = BluetoothDeviceInfo::ShortId;

} // namespace

WiFiScanning::WiFiScanning(const SetupLink& link, SetupStatus& status) : m_link(link), m_status(status) {}

bool WiFiScanning::start()
{
    // The state check comes first: a light without that characteristic is not left notifying for a
    // scan it cannot be told to start.
    if (!m_link.has(ShortId::state) || !m_link.setNotifying(ShortId::wifiScanResults, true)) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 could not start a WiFi scan, characteristic unavailable").arg(m_link.logPrefix()));
        return false;
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 will enable WiFi scanning notification").arg(m_link.logPrefix()));
    const char scan = static_cast<char>(BluetoothDeviceInfo::State::wifiScanning);
    return m_link.write(ShortId::state, QByteArrayView(&scan, 1));
}

BluetoothWiFiScan::Progress WiFiScanning::partReceived(const QByteArray& value)
{
    if (value.isNull()) {
        return BluetoothWiFiScan::Progress::scanning;
    }
    // The first part creates the scan; later parts are added to the same one.
    if (!m_status.wifiScan) {
        m_status.wifiScan.emplace(m_link.description());
    }
    const BluetoothWiFiScan::Progress progress = m_status.wifiScan->addPart(value);
    if (progress != BluetoothWiFiScan::Progress::scanning && m_link.setNotifying(ShortId::wifiScanResults, false)) {
        LD_LOG(Debug, Bluetooth, QStringLiteral("%1 will disable WiFi scanning notification").arg(m_link.logPrefix()));
    }
    return progress;
}
