#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <type_traits>

// Appends an integer field low byte first, as every set-up record carries its fields, to a QByteArray or to
// SecretBytes (anything with append(QByteArrayView)).
template <typename Buffer, typename Integer> void appendLittleEndian(Buffer& out, Integer value)
{
    static_assert(std::is_unsigned_v<Integer>, "fields are written as unsigned values");
    const Integer littleEndian = qToLittleEndian(value);
    out.append(QByteArrayView(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian));
}
