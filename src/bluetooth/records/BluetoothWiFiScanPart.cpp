/*
 * Splits a scan notification into its header and a copy of its record bytes.
 */
#include "bluetooth/records/BluetoothWiFiScanPart.h"

#include "foundation/logging/Logger.h"

#include <QtEndian>

#include <utility>

namespace {

constexpr qsizetype headerLength = 2;

} // namespace

BluetoothWiFiScanPart::BluetoothWiFiScanPart(quint16 header, QByteArray data)
    : m_header(header), m_data(std::move(data))
{
}

std::optional<BluetoothWiFiScanPart> BluetoothWiFiScanPart::fromData(QByteArrayView data)
{
    // Two bytes are only a header and are refused; three leave one record byte.
    if (data.size() <= headerLength) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("Wrong WiFi result data length (need more than %1, got only %2)")
                   .arg(headerLength)
                   .arg(data.size()));
        return std::nullopt;
    }
    // Bytes 01 80 give header 0x8001, whose top bit makes isLast() true.
    return BluetoothWiFiScanPart(qFromLittleEndian<quint16>(data.data()), data.sliced(headerLength).toByteArray());
}
