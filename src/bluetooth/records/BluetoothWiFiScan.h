#pragma once

#include "bluetooth/records/BluetoothWiFiInfo.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

// The networks one light reports while it scans, one scan part per notification. Malformed parts and records are
// logged and skipped; open networks are dropped, since the set-up hands the light a password; an access point seen
// again keeps its first report. The part with the last-part bit ends the scan, whatever its own record held. The
// list outlives a scan: a later scan of the same light adds to it.
class BluetoothWiFiScan final {
public:
    enum class Progress {
        scanning,             // more parts are to come
        ended,                // the last part arrived and networks() holds at least one network
        endedWithoutNetworks, // the last part arrived and no usable network was ever reported: a failure to report,
                              // not a reason to wait
    };

    // `peripheral` names the light in log lines.
    explicit BluetoothWiFiScan(QString peripheral);

    Progress addPart(QByteArrayView notification);

    // Every network accepted so far, in the order the light reported them.
    const std::vector<BluetoothWiFiInfo>& networks() const { return m_networks; }

private:
    void addNetwork(const BluetoothWiFiInfo& network);

    QString m_peripheral;
    std::vector<BluetoothWiFiInfo> m_networks;
};
