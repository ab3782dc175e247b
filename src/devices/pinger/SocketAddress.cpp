/*
 * Converts between Qt host addresses and the raw sockaddr bytes that socket calls take, and
 * recognises the family of such bytes. An address that cannot be converted becomes an empty array,
 * for which family() returns nothing, so callers need only that one check.
 */
#include "devices/pinger/SocketAddress.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

template <typename T> QByteArray bytesOf(const T& address)
{
    return QByteArray(reinterpret_cast<const char*>(&address), static_cast<qsizetype>(sizeof(T)));
}

// Accepts a number such as "2" or an interface name such as "eth0". No scope gives 0, and so does
// a name the system does not know.
quint32 scopeIndex(const QString& scopeId)
{
    if (scopeId.isEmpty()) {
        return 0;
    }
    bool numeric = false;
    const uint index = scopeId.toUInt(&numeric);
    if (numeric) {
        return index;
    }
    return if_nametoindex(scopeId.toLocal8Bit().constData());
}

} // namespace

QByteArray SocketAddress::fromHostAddress(const QHostAddress& address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol: {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(address.toIPv4Address());
        return bytesOf(in);
    }
    case QAbstractSocket::IPv6Protocol: {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        const Q_IPV6ADDR raw = address.toIPv6Address();
        static_assert(sizeof(raw.c) == sizeof(in6.sin6_addr));
        std::memcpy(&in6.sin6_addr, raw.c, sizeof(raw.c));
        // A link-local address is ambiguous without its interface.
        in6.sin6_scope_id = scopeIndex(address.scopeId());
        return bytesOf(in6);
    }
    default:
        return {};
    }
}

std::optional<int> SocketAddress::family(QByteArrayView bytes)
{
    if (bytes.size() < static_cast<qsizetype>(sizeof(sa_family_t))) {
        return std::nullopt;
    }
    sa_family_t family = 0;
    // Copied rather than read through a cast, as the view may not be aligned.
    std::memcpy(&family, bytes.data(), sizeof(family));
    // The length test lets callers copy a whole sockaddr_in out of accepted bytes; longer input is
    // accepted too.
    if (family == AF_INET && bytes.size() >= static_cast<qsizetype>(sizeof(sockaddr_in))) {
        return AF_INET;
    }
    if (family == AF_INET6 && bytes.size() >= static_cast<qsizetype>(sizeof(sockaddr_in6))) {
        return AF_INET6;
    }
    return std::nullopt;
}
