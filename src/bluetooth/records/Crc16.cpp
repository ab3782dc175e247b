/*
 * Computes the set-up wire's checksum bit by bit, without a lookup table, by reversing the input
 * bytes and the final register around a left-shifting loop.
 */
#include "bluetooth/records/Crc16.h"

namespace {

constexpr quint16 setupInitial = 0x0000;
constexpr quint16 setupPolynomial = 0x1021;

quint8 reversed8(quint8 value)
{
    quint8 result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Takes bits from the lowest up and pushes them in from the right: 0x01 becomes 0x80.
        result = static_cast<quint8>((result << 1) | ((value >> bit) & 1));
    }
    return result;
}

quint16 reversed16(quint16 value)
{
    // Reversing 16 bits also swaps the two bytes.
    return static_cast<quint16>((reversed8(static_cast<quint8>(value)) << 8) |
                                reversed8(static_cast<quint8>(value >> 8)));
}

} // namespace

quint16 crc16(quint16 initial, quint16 polynomial, QByteArrayView data)
{
    quint16 crc = initial;
    for (const char byte : data) {
        crc ^= static_cast<quint16>(reversed8(static_cast<quint8>(byte)) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            // Read before the shift, which discards this bit.
            const bool top = (crc & 0x8000) != 0;
            crc = static_cast<quint16>(crc << 1);
            if (top) {
                crc ^= polynomial;
            }
        }
    }
    return reversed16(crc);
}

quint16 setupCrc16(QByteArrayView data)
{
    return crc16(setupInitial, setupPolynomial, data);
}
