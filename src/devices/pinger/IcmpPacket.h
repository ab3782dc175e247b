#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// ICMP echo messages (RFC 792 for IPv4, RFC 4443 for IPv6): building requests and reading what a socket delivers.
// Pure functions, so every malformed packet can be tried without a socket.
class IcmpPacket final {
public:
    IcmpPacket() = delete;

    enum class Family { ipv4, ipv6 };

    // What a socket hands over: a raw IPv4 socket delivers the IP header in front of the ICMP message; datagram
    // sockets and ICMPv6 sockets deliver the ICMP message alone.
    enum class Layout { ipv4WithHeader, ipv4, ipv6 };

    static constexpr qsizetype headerSize = 8;
    static constexpr quint8 echoRequestV4 = 8;
    static constexpr quint8 echoReplyV4 = 0;
    static constexpr quint8 echoRequestV6 = 128;
    static constexpr quint8 echoReplyV6 = 129;

    enum class Status {
        echoReply,
        // Another ICMP message (our own request seen on loopback, an error report): not for us, not a fault.
        otherMessage,
        truncated,
        malformed,
        badChecksum,
        wrongIdentifier,
    };

    struct Parsed {
        Status status = Status::malformed;
        quint16 identifier = 0;
        quint16 sequenceNumber = 0;
        // What is wrong, for the log; empty for an echo reply and for another message.
        QString reason;
    };

    // The Internet checksum: the ones' complement of the ones' complement sum of the big-endian 16-bit words.
    // Over a message that carries its correct checksum the result is 0.
    static quint16 checksum(QByteArrayView bytes);

    // An echo request with the payload. For IPv4 the checksum is filled in; for ICMPv6 the kernel computes it,
    // since it covers the IPv6 pseudo-header.
    static QByteArray echoRequest(Family family, quint16 identifier, quint16 sequenceNumber, QByteArrayView payload);

    // Reads one received packet. With an identifier, a reply carrying another one is reported as wrongIdentifier
    // (datagram sockets get their identifier rewritten by the kernel, so they pass none). The IPv4 checksum is
    // checked; the ICMPv6 one has been checked by the kernel.
    static Parsed parseEchoReply(QByteArrayView packet, Layout layout, std::optional<quint16> identifier);
};
