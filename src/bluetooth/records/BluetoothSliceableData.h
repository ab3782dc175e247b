#pragma once

#include "bluetooth/records/SecretBytes.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// One certificate item on its way to a light: wrapped in a self-checking frame (tag, payload length, CRC-16 of the
// payload, CRC-16 of that header) and cut into numbered packets of 242 frame bytes, one characteristic write each.
// The index byte numbers the packets and its bit 7 marks the last one, so a frame needing more than 128 packets is
// refused outright: numbering it would wrap or collide with the last-packet bit.
//
// One of the items is the light's private key, so every item's bytes are handled as a secret: the item keeps its own
// copy, and it, the payload, the frame and the packets are SecretBytes, overwritten when dropped. Once the light has
// the items, dropping them leaves no copy of the key behind in this process's memory.
class BluetoothSliceableData final {
public:
    // The tag of the frame is the raw value.
    enum class DataType {
        cacr, // "CACR": the root certificate of the installation's authority
        srvc, // "SRVC": the light's server certificate chain (leaf and intermediate)
        tlsk, // "TLSK": the light's server private key
    };

    static constexpr qsizetype headerLength = 12;
    static constexpr qsizetype maximumPayloadLength = 0x100000;
    static constexpr qsizetype sliceLength = 242;
    // Indexes 0 to 127: the last packet's index with bit 7 set stays unambiguous.
    static constexpr qsizetype maximumPacketCount = 128;
    static constexpr quint8 lastPacketBit = 0x80;

    // Copies the data; the caller wipes its own copy.
    BluetoothSliceableData(DataType type, QByteArrayView data);

    static QString rawValue(DataType type);
    // Exactly "CACR", "SRVC" or "TLSK" (case-sensitive); nothing for any other text.
    static std::optional<DataType> dataType(const QString& rawValue);

    DataType type() const { return m_type; }
    QByteArrayView data() const { return m_data.view(); }

    // The payload: the data with every line feed turned into carriage return and line feed (also one that already
    // follows a carriage return), as the light's parser expects.
    SecretBytes preparedData() const;

    // The 12-byte header followed by the payload. A payload over 1 MiB ends the program: the items are made by this
    // application and hold a few kilobytes, so a larger one is a programming error.
    SecretBytes framedData() const;

    // The frame as the packets to write in order, or nothing (with a logged reason) when the frame needs more than
    // 128 packets.
    std::optional<std::vector<SecretBytes>> packets() const;

    // Slice length + 2, the index (bit 7 set on the last packet), the slice. Slices over 242 bytes and indexes over
    // 127 are programming errors that end the program.
    static SecretBytes packet(QByteArrayView slice, qsizetype index, bool isLast);

private:
    // The payload's length after the line-ending conversion.
    qsizetype preparedLength() const;

    DataType m_type;
    SecretBytes m_data;
};
