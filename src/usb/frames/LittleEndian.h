#pragma once

#include <QByteArrayView>

// Two-byte little-endian fields at the start of a slice, as the lights write them in frames and records; a slice
// of fewer than two bytes reads as 0.
inline quint16 uint16LittleEndian(QByteArrayView bytes)
{
    if (bytes.size() < 2) {
        return 0;
    }
    return static_cast<quint16>(static_cast<quint8>(bytes[0]) | (static_cast<quint8>(bytes[1]) << 8));
}

inline qint16 int16LittleEndian(QByteArrayView bytes)
{
    return static_cast<qint16>(uint16LittleEndian(bytes));
}
