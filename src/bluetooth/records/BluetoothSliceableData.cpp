/*
 * Turns one certificate item into the packets written to a light. packets() works out the frame's
 * size and refuses one that is too long, framedData() puts the header before the converted
 * payload, and packet() adds length and index to each slice. preparedLength() must count exactly
 * what preparedData() produces, since the packet count rests on it.
 */
#include "bluetooth/records/BluetoothSliceableData.h"

#include "bluetooth/records/Crc16.h"
#include "bluetooth/records/LittleEndianFields.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RawValueTable.h"

#include <algorithm>

namespace {

constexpr RawValueTable<BluetoothSliceableData::DataType, 3> tags{{{
    {BluetoothSliceableData::DataType::cacr, "CACR"},
    {BluetoothSliceableData::DataType::srvc, "SRVC"},
    {BluetoothSliceableData::DataType::tlsk, "TLSK"},
}}};

} // namespace

BluetoothSliceableData::BluetoothSliceableData(DataType type, QByteArrayView data) : m_type(type), m_data(data.size())
{
    m_data.append(data);
}

QString BluetoothSliceableData::rawValue(DataType type)
{
    return tags.text(type);
}

std::optional<BluetoothSliceableData::DataType> BluetoothSliceableData::dataType(const QString& rawValue)
{
    return tags.value(rawValue);
}

// Each line feed adds one byte: "a\nb\n" grows from 4 to 6.
qsizetype BluetoothSliceableData::preparedLength() const
{
    return m_data.size() + m_data.view().count('\n');
}

SecretBytes BluetoothSliceableData::preparedData() const
{
    LD_LOG(Debug, Bluetooth, QStringLiteral("Sending certificate"));
    SecretBytes payload(preparedLength());
    for (const char byte : m_data.view()) {
        if (byte == '\n') {
            payload.append('\r');
        }
        payload.append(byte);
    }
    return payload;
}

SecretBytes BluetoothSliceableData::framedData() const
{
    const SecretBytes payload = preparedData();
    // packets() refuses a frame long before this limit, so only a direct call can get here.
    if (payload.size() > maximumPayloadLength) {
        qFatal("cert data too large");
    }
    // The 12 header bytes are tag 4, payload length 4, payload CRC 2 and header CRC 2.
    SecretBytes frame(headerLength + payload.size());
    frame.append(rawValue(m_type).toLatin1());
    appendLittleEndian(frame, static_cast<quint32>(payload.size()));
    appendLittleEndian(frame, setupCrc16(payload.view()));
    // Covers the ten bytes appended so far, so it must come after them and before the payload.
    appendLittleEndian(frame, setupCrc16(frame.view()));
    frame.append(payload.view());
    return frame;
}

std::optional<std::vector<SecretBytes>> BluetoothSliceableData::packets() const
{
    // Sized before framing: an item far too large is refused here, never framed (nor taken for a programming error
    // by framedData()).
    const qsizetype frameLength = headerLength + preparedLength();
    // Rounds up: 242 bytes need 1 packet, 243 need 2. The header alone makes the count at least 1,
    // even for empty data.
    const qsizetype count = (frameLength + sliceLength - 1) / sliceLength;
    // The longest accepted frame is 128 * 242 = 30976 bytes.
    if (count > maximumPacketCount) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("will not send %1: its frame of %2 bytes needs %3 packets, more than the %4 the packet "
                              "index can number")
                   .arg(rawValue(m_type))
                   .arg(frameLength)
                   .arg(count)
                   .arg(maximumPacketCount));
        return std::nullopt;
    }
    const SecretBytes frame = framedData();
    const QByteArrayView whole = frame.view();
    std::vector<SecretBytes> packets;
    packets.reserve(static_cast<std::size_t>(count));
    for (qsizetype index = 0; index < count; ++index) {
        const qsizetype start = index * sliceLength;
        // The last slice takes what is left: a 500-byte frame is cut into 242, 242 and 16.
        packets.push_back(
            packet(whole.sliced(start, std::min(sliceLength, whole.size() - start)), index, index == count - 1));
    }
    return packets;
}

SecretBytes BluetoothSliceableData::packet(QByteArrayView slice, qsizetype index, bool isLast)
{
    if (slice.size() > sliceLength || index < 0 || index >= maximumPacketCount) {
        qFatal("BluetoothSliceableData: packet slice or index out of range");
    }
    SecretBytes packet(slice.size() + 2);
    // The length counts itself and the index byte, so a full slice gives 244, which still fits one
    // byte.
    packet.append(static_cast<char>(slice.size() + 2));
    // Index 5 is sent as 0x05, or as 0x85 when it is the last packet.
    packet.append(static_cast<char>(index | (isLast ? lastPacketBit : 0)));
    packet.append(slice);
    return packet;
}
