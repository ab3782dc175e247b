/*
 * Builds echo requests and classifies received packets, holding no state between calls. A request
 * is an 8-byte header followed by the payload. Reading runs the other way: on a raw IPv4 socket
 * the IP header is checked and stripped first, then the ICMP message passes a fixed series of
 * checks, and the first one that fails decides the status. The order matters, because each length
 * check makes the byte reads after it valid.
 */
#include "devices/pinger/IcmpPacket.h"

namespace {

constexpr qsizetype minimumIpv4HeaderSize = 20;
constexpr quint8 icmpProtocol = 1;

// The caller must make sure that offset + 1 is inside the bytes. The casts to quint8 stop a char
// of 0x80 or above from being sign-extended into the upper byte.
quint16 readBigEndian16(QByteArrayView bytes, qsizetype offset)
{
    return static_cast<quint16>((static_cast<quint8>(bytes[offset]) << 8) | static_cast<quint8>(bytes[offset + 1]));
}

void writeBigEndian16(QByteArray& bytes, qsizetype offset, quint16 value)
{
    bytes[offset] = static_cast<char>(value >> 8);
    bytes[offset + 1] = static_cast<char>(value & 0xff);
}

IcmpPacket::Parsed rejected(IcmpPacket::Status status, QString reason)
{
    return {status, 0, 0, std::move(reason)};
}

// The ICMP message inside a raw IPv4 packet, or the reason there is none.
std::optional<QByteArrayView> icmpMessageOfIpv4(QByteArrayView packet, IcmpPacket::Parsed& failure)
{
    // Guarantees bytes 0 to 19, which covers the fixed offsets read below.
    if (packet.size() < minimumIpv4HeaderSize) {
        failure = rejected(IcmpPacket::Status::truncated,
                           QStringLiteral("%1 bytes, shorter than an IPv4 header").arg(packet.size()));
        return std::nullopt;
    }
    const auto versionAndLength = static_cast<quint8>(packet[0]);
    // The low four bits count 32-bit words: a first byte of 0x45 means version 4 and 5 * 4 = 20
    // bytes. A count of 4 would give 16 and is refused.
    const qsizetype headerLength = (versionAndLength & 0x0f) * 4;
    if ((versionAndLength >> 4) != 4 || headerLength < minimumIpv4HeaderSize) {
        failure = rejected(IcmpPacket::Status::malformed, QStringLiteral("not an IPv4 header"));
        return std::nullopt;
    }
    if (static_cast<quint8>(packet[9]) != icmpProtocol) {
        failure = rejected(IcmpPacket::Status::malformed, QStringLiteral("not an ICMP packet"));
        return std::nullopt;
    }
    const qsizetype totalLength = readBigEndian16(packet, 2);
    // Keeps the length of the slice below from going negative.
    if (totalLength < headerLength) {
        failure = rejected(IcmpPacket::Status::malformed,
                           QStringLiteral("total length %1 inside the header").arg(totalLength));
        return std::nullopt;
    }
    if (totalLength > packet.size()) {
        failure = rejected(IcmpPacket::Status::truncated,
                           QStringLiteral("%1 of %2 bytes").arg(packet.size()).arg(totalLength));
        return std::nullopt;
    }
    // With a total length of 84 and a 20-byte header this is 64 bytes; whatever follows the total
    // length is left out. An equal total and header length gives an empty message, which the
    // caller rejects as truncated.
    return packet.sliced(headerLength, totalLength - headerLength);
}

} // namespace

quint16 IcmpPacket::checksum(QByteArrayView bytes)
{
    // Wider than the words it adds, so carries gather in the upper half until they are folded back
    // in.
    quint32 sum = 0;
    qsizetype index = 0;
    for (; index + 1 < bytes.size(); index += 2) {
        sum += readBigEndian16(bytes, index);
    }
    // An odd last byte counts as the high half of a word padded with zero: 0xab adds 0xab00.
    if (index < bytes.size()) {
        sum += static_cast<quint32>(static_cast<quint8>(bytes[index])) << 8;
    }
    // One fold can produce a new carry, hence the loop: 0x1ffff becomes 0x10000, then 1.
    while ((sum >> 16) != 0) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<quint16>(~sum & 0xffff);
}

QByteArray IcmpPacket::echoRequest(Family family, quint16 identifier, quint16 sequenceNumber, QByteArrayView payload)
{
    // The zeros also set the code and the checksum field, which must be 0 while the checksum is
    // computed.
    QByteArray message(headerSize, '\0');
    message[0] = static_cast<char>(family == Family::ipv4 ? echoRequestV4 : echoRequestV6);
    writeBigEndian16(message, 4, identifier);
    writeBigEndian16(message, 6, sequenceNumber);
    message.append(payload);
    if (family == Family::ipv4) {
        // Last, because the sum covers the payload too. With identifier 1, sequence number 1 and
        // no payload the words add up to 0x0802, so 0xf7fd is stored.
        writeBigEndian16(message, 2, checksum(message));
    }
    return message;
}

IcmpPacket::Parsed IcmpPacket::parseEchoReply(QByteArrayView packet, Layout layout, std::optional<quint16> identifier)
{
    QByteArrayView message = packet;
    if (layout == Layout::ipv4WithHeader) {
        Parsed failure;
        const std::optional<QByteArrayView> inner = icmpMessageOfIpv4(packet, failure);
        if (!inner) {
            return failure;
        }
        message = *inner;
    }
    // Every header read below stays within these 8 bytes.
    if (message.size() < headerSize) {
        return rejected(Status::truncated, QStringLiteral("%1 bytes, shorter than an ICMP header").arg(message.size()));
    }
    const bool ipv6 = layout == Layout::ipv6;
    // Decided before the code and checksum are looked at, so other message types are not reported
    // as damaged replies.
    if (static_cast<quint8>(message[0]) != (ipv6 ? echoReplyV6 : echoReplyV4)) {
        return {Status::otherMessage, 0, 0, {}};
    }
    if (message[1] != 0) {
        return rejected(Status::malformed,
                        QStringLiteral("echo reply with code %1").arg(static_cast<quint8>(message[1])));
    }
    if (!ipv6 && checksum(message) != 0) {
        return rejected(Status::badChecksum, QStringLiteral("bad checksum"));
    }
    Parsed parsed{Status::echoReply, readBigEndian16(message, 4), readBigEndian16(message, 6), {}};
    // Unlike the other rejections, this one keeps the identifier and sequence number that were
    // read.
    if (identifier && parsed.identifier != *identifier) {
        parsed.status = Status::wrongIdentifier;
        parsed.reason = QStringLiteral("identifier %1, expected %2").arg(parsed.identifier).arg(*identifier);
    }
    return parsed;
}
