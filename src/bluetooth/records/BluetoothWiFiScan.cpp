/*
 * Collects the distinct, password-protected networks from a light's scan notifications and tells
 * the caller when the scan is over. Each notification is split into header and record, the record
 * is parsed, and an accepted network goes through addNetwork() into the list.
 */
#include "bluetooth/records/BluetoothWiFiScan.h"

#include "bluetooth/records/BluetoothWiFiScanPart.h"
#include "foundation/logging/Logger.h"

#include <algorithm>
#include <optional>
#include <utility>

BluetoothWiFiScan::BluetoothWiFiScan(QString peripheral) : m_peripheral(std::move(peripheral)) {}

BluetoothWiFiScan::Progress BluetoothWiFiScan::addPart(QByteArrayView notification)
{
    const std::optional<BluetoothWiFiScanPart> part = BluetoothWiFiScanPart::fromData(notification);
    if (!part) {
        // Without a readable header there is no last-part bit either: the scan goes on.
        LD_LOG(Error, Bluetooth, QStringLiteral("peripheral: %1 could not parse WiFi result data").arg(m_peripheral));
        return Progress::scanning;
    }
    const std::optional<BluetoothWiFiInfo> network = BluetoothWiFiInfo::fromRecord(part->data());
    if (!network) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("peripheral: %1 wifi scan part could not be parsed into info").arg(m_peripheral));
    } else if (network->securityType() == BluetoothWiFiInfo::SecurityType::open) {
        LD_LOG(Info, Bluetooth,
               QStringLiteral("peripheral: %1 will ignore unsupported network: %2")
                   .arg(m_peripheral, network->description()));
    } else {
        addNetwork(*network);
    }
    // Tested after the record was handled, so a network in the last part still counts, and an
    // unparsable record there still ends the scan.
    if (!part->isLast()) {
        return Progress::scanning;
    }
    LD_LOG(Debug, Bluetooth,
           QStringLiteral("peripheral: %1 wifi result read %2 parts, DONE")
               .arg(m_peripheral, QString::number(m_networks.size())));
    // The list is not cleared between scans, so networks from an earlier scan also lead to
    // `ended`.
    return m_networks.empty() ? Progress::endedWithoutNetworks : Progress::ended;
}

void BluetoothWiFiScan::addNetwork(const BluetoothWiFiInfo& network)
{
    // Equality means the same MAC address and SSID; a later report's RSSI is discarded.
    if (std::find(m_networks.begin(), m_networks.end(), network) != m_networks.end()) {
        return;
    }
    LD_LOG(Debug, Bluetooth,
           QStringLiteral("peripheral: %1 wifi network found: %2").arg(m_peripheral, network.description()));
    m_networks.push_back(network);
}
