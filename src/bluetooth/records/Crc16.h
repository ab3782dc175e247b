#pragma once

#include <QByteArrayView>

// The reflected CRC-16 of the set-up wire: the register starts at `initial` as given, each byte enters bit-reversed
// at the top, and the result is the register bit-reversed, without a final XOR. With initial 0 and polynomial
// 0x1021 this is CRC-16/KERMIT, the only form the lights use.
quint16 crc16(quint16 initial, quint16 polynomial, QByteArrayView data);

// crc16(0, 0x1021, data): the check that every set-up record carries, low byte first.
quint16 setupCrc16(QByteArrayView data);
