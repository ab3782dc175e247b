#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>

#include <optional>

// Socket addresses as bytes in the system's layout (a sockaddr_in or sockaddr_in6), the form in which a light's
// resolved address reaches its pinger and the echo client.
class SocketAddress final {
public:
    SocketAddress() = delete;

    // The address with port 0; empty for anything that is neither IPv4 nor IPv6. An IPv6 scope (link-local
    // addresses) is kept as the interface index.
    static QByteArray fromHostAddress(const QHostAddress& address);

    // AF_INET or AF_INET6 when the bytes hold a complete socket address of that family, else nothing. The bytes may
    // come from outside, so nothing else about them is trusted.
    static std::optional<int> family(QByteArrayView bytes);
};
