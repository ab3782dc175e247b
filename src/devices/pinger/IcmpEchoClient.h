#pragma once

#include "devices/pinger/EchoClient.h"
#include "devices/pinger/IcmpPacket.h"

#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QHostInfo;
class QSocketNotifier;

// The ICMP echo client over the kernel's sockets, for IPv4 and IPv6.
//
// start() resolves the host name (QHostInfo, off the calling thread; an IPv4 address is preferred) unless an
// address was given, then opens an ICMP datagram socket, which needs no privilege where net.ipv4.ping_group_range
// admits the user's group, and falls back to a raw socket (CAP_NET_RAW). Every report comes from the event loop of
// the thread that called start(), never from inside a call.
//
// Replies are matched by the sequence numbers still outstanding (each answers once). On a raw socket, which sees
// every ICMP message of the host, the identifier and the sender's address must match too, and a socket filter
// drops other processes' replies in the kernel; on a datagram socket the kernel rewrites the identifier and hands
// the socket only its own replies. Packets that do not fit are logged and skipped.
//
// One-shot: after stop() or a failure make a new client.
class IcmpEchoClient final : public EchoClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IcmpEchoClient)

public:
    enum class SocketKind { none, datagram, raw };

    // Payload of a request sent without one.
    static constexpr qsizetype defaultPayloadSize = 56;

    // With an address (socket-address bytes) the host name is not resolved.
    IcmpEchoClient(const QString& hostName, const std::optional<QByteArray>& hostAddress, QObject* parent = nullptr);
    ~IcmpEchoClient() override;

    void start() override;
    void stop() override;
    void sendPing(const std::optional<QByteArray>& payload) override;
    quint16 nextSequenceNumber() const override { return m_nextSequenceNumber; }

    // The kind of socket in use once started.
    SocketKind socketKind() const { return m_socketKind; }
    quint16 identifier() const { return m_identifier; }

private:
    enum class State { idle, resolving, running, stopped };

    void hostLookedUp(const QHostInfo& info);
    void startWithAddress(const QByteArray& address);
    bool openSocket(int family);
    void fail(const EchoClientError& error);
    void readPackets();
    void handlePacket(QByteArrayView packet, QByteArrayView sender);
    QString hostText() const;

    QString m_hostName;
    std::optional<QByteArray> m_hostAddress;
    QByteArray m_targetAddress;
    State m_state = State::idle;
    int m_socket = -1;
    SocketKind m_socketKind = SocketKind::none;
    IcmpPacket::Layout m_layout = IcmpPacket::Layout::ipv4;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint16 m_identifier;
    quint16 m_nextSequenceNumber = 0;
    // Requests not answered yet, oldest first; bounded, so a host that never answers costs nothing.
    std::deque<quint16> m_outstanding;
};
