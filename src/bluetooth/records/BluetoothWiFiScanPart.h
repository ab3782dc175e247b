#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// One notification of a light's Wi-Fi scan: a 16-bit little-endian header, then one network record. Bit 15 of the
// header marks the last part of the scan; the other bits mean nothing to us.
class BluetoothWiFiScanPart final {
public:
    static constexpr quint16 lastPartBit = 0x8000;

    // Nothing (and a logged reason) for fewer than 3 bytes: a part without at least one record byte.
    static std::optional<BluetoothWiFiScanPart> fromData(QByteArrayView data);

    quint16 header() const { return m_header; }
    bool isLast() const { return (m_header & lastPartBit) != 0; }
    // The network record.
    const QByteArray& data() const { return m_data; }

private:
    BluetoothWiFiScanPart(quint16 header, QByteArray data);

    quint16 m_header;
    QByteArray m_data;
};
