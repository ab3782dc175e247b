#include "devices/pinger/IcmpSocket.h"

#include "devices/pinger/SocketAddress.h"
#include "foundation/logging/Logger.h"

#include <QRandomGenerator>
#include <QSocketNotifier>

#include <linux/filter.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Packets read per wake-up, so a flood cannot hold the event loop.
constexpr int maximumPacketsPerRead = 64;
// Larger than any echo reply to our requests; a longer packet is cut, which the parser reports.
constexpr size_t receiveBufferSize = 2048;

// Keeps only echo replies with our identifier on a raw IPv4 socket, which otherwise receives every ICMP message of
// the host, including the replies meant for every other pinging process.
void attachIdentifierFilter(int socket, quint16 identifier)
{
    std::array<sock_filter, 7> program = {{
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),                             // x = IP header length
        BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),                              // ICMP type
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IcmpPacket::echoReplyV4, 0, 3), // not a reply: drop
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),                              // identifier
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1),              // another one: drop
        BPF_STMT(BPF_RET | BPF_K, 0xffffffffU),                             // accept whole
        BPF_STMT(BPF_RET | BPF_K, 0),                                       // drop
    }};
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof(filter)) != 0) {
        LD_LOG(Debug, Network,
               QStringLiteral("no ICMP socket filter: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    }
}

// The ICMPv6 counterpart: let only echo replies through (the identifier is checked when reading).
void attachEchoReplyFilter(int socket)
{
    icmp6_filter filter;
    ICMP6_FILTER_SETBLOCKALL(&filter);
    ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
    if (setsockopt(socket, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof(filter)) != 0) {
        LD_LOG(Debug, Network, QStringLiteral("no ICMPv6 filter: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    }
}

bool sameHost(QByteArrayView sender, QByteArrayView target)
{
    const std::optional<int> family = SocketAddress::family(sender);
    if (!family || family != SocketAddress::family(target)) {
        return false;
    }
    if (*family == AF_INET) {
        sockaddr_in a{};
        sockaddr_in b{};
        std::memcpy(&a, sender.data(), sizeof(a));
        std::memcpy(&b, target.data(), sizeof(b));
        return a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    sockaddr_in6 a{};
    sockaddr_in6 b{};
    std::memcpy(&a, sender.data(), sizeof(a));
    std::memcpy(&b, target.data(), sizeof(b));
    return std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof(a.sin6_addr)) == 0;
}

} // namespace

std::shared_ptr<IcmpSocket> IcmpSocket::shared(int family, int& error)
{
    thread_local std::weak_ptr<IcmpSocket> ipv4;
    thread_local std::weak_ptr<IcmpSocket> ipv6;
    std::weak_ptr<IcmpSocket>& slot = family == AF_INET ? ipv4 : ipv6;
    if (std::shared_ptr<IcmpSocket> socket = slot.lock()) {
        return socket;
    }
    const auto identifier = static_cast<quint16>(QRandomGenerator::global()->bounded(0x10000));
    Kind kind = Kind::datagram;
    const int descriptor = open(family, kind, identifier);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    std::shared_ptr<IcmpSocket> socket(new IcmpSocket(descriptor, family, kind, identifier));
    slot = socket;
    return socket;
}

int IcmpSocket::open(int family, Kind& kind, quint16 identifier)
{
    const int protocol = family == AF_INET ? int{IPPROTO_ICMP} : int{IPPROTO_ICMPV6};
    constexpr int flags = SOCK_NONBLOCK | SOCK_CLOEXEC;
    int descriptor = ::socket(family, SOCK_DGRAM | flags, protocol);
    if (descriptor >= 0) {
        kind = Kind::datagram;
        return descriptor;
    }
    descriptor = ::socket(family, SOCK_RAW | flags, protocol);
    if (descriptor < 0) {
        return -1;
    }
    kind = Kind::raw;
    if (family == AF_INET) {
        attachIdentifierFilter(descriptor, identifier);
    } else {
        attachEchoReplyFilter(descriptor);
    }
    return descriptor;
}

IcmpSocket::IcmpSocket(int descriptor, int family, Kind kind, quint16 identifier)
    : m_descriptor(descriptor), m_kind(kind), m_layout(family == AF_INET6  ? IcmpPacket::Layout::ipv6
                                                       : kind == Kind::raw ? IcmpPacket::Layout::ipv4WithHeader
                                                                           : IcmpPacket::Layout::ipv4),
      m_identifier(identifier), m_notifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &IcmpSocket::readPackets);
}

IcmpSocket::~IcmpSocket()
{
    if (m_endsInsideNotifierSignal) {
        // The notifier is still delivering the signal this ends in: it goes once that has returned.
        m_notifier->setEnabled(false);
        m_notifier->setParent(nullptr);
        m_notifier->deleteLater();
    } else {
        // At once: a socket let go at the program's end, after the event loop has ended, would never see a deletion
        // left for later.
        delete m_notifier;
    }
    ::close(m_descriptor);
}

std::optional<int> IcmpSocket::send(const void* owner, quint16 sequenceNumber, const QByteArray& payload,
                                    const QByteArray& target, ReplyHandler handler)
{
    const quint16 wireSequence = m_nextSequenceNumber++;
    const IcmpPacket::Family family =
        m_layout == IcmpPacket::Layout::ipv6 ? IcmpPacket::Family::ipv6 : IcmpPacket::Family::ipv4;
    const QByteArray packet = IcmpPacket::echoRequest(family, m_identifier, wireSequence, payload);
    const ssize_t sent =
        ::sendto(m_descriptor, packet.constData(), static_cast<size_t>(packet.size()), 0,
                 reinterpret_cast<const sockaddr*>(target.constData()), static_cast<socklen_t>(target.size()));
    if (sent != packet.size()) {
        return sent < 0 ? errno : EMSGSIZE;
    }
    // A request still unanswered when its sequence number comes round again is given up.
    m_outstanding.insert_or_assign(wireSequence, Request{owner, sequenceNumber, target, std::move(handler)});
    return std::nullopt;
}

void IcmpSocket::forget(const void* owner)
{
    std::erase_if(m_outstanding, [owner](const auto& entry) { return entry.second.owner == owner; });
}

void IcmpSocket::readPackets()
{
    // A reply handler may let the last client go: this socket then ends when `self` goes, still inside the
    // notifier's signal.
    const std::shared_ptr<IcmpSocket> self = shared_from_this();
    readAvailablePackets();
    m_endsInsideNotifierSignal = self.use_count() == 1;
}

void IcmpSocket::readAvailablePackets()
{
    std::array<char, receiveBufferSize> buffer{};
    for (int count = 0; count < maximumPacketsPerRead; ++count) {
        sockaddr_storage sender{};
        socklen_t senderLength = sizeof(sender);
        const ssize_t received = ::recvfrom(m_descriptor, buffer.data(), buffer.size(), 0,
                                            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // A pending error report (an unreachable host, say) clears when read; the timeouts count it.
                LD_LOG(Debug, Network, QStringLiteral("ICMP receive: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            }
            return;
        }
        handlePacket(QByteArrayView(buffer.data(), received),
                     QByteArrayView(reinterpret_cast<const char*>(&sender), senderLength));
    }
}

void IcmpSocket::handlePacket(QByteArrayView packet, QByteArrayView sender)
{
    // On a datagram socket the kernel put its own identifier on the requests and hands the socket only its replies.
    const std::optional<quint16> identifier = m_kind == Kind::raw ? std::optional(m_identifier) : std::nullopt;
    const IcmpPacket::Parsed parsed = IcmpPacket::parseEchoReply(packet, m_layout, identifier);
    if (parsed.status == IcmpPacket::Status::otherMessage) {
        return;
    }
    if (parsed.status != IcmpPacket::Status::echoReply) {
        LD_LOG(Debug, Network, QStringLiteral("skipped ICMP packet: %1").arg(parsed.reason));
        return;
    }
    const auto request = m_outstanding.find(parsed.sequenceNumber);
    if (request == m_outstanding.end()) {
        LD_LOG(Debug, Network, QStringLiteral("skipped echo reply: #%1 not outstanding").arg(parsed.sequenceNumber));
        return;
    }
    if (!sameHost(sender, request->second.target)) {
        LD_LOG(Debug, Network, QStringLiteral("skipped echo reply #%1 from another host").arg(parsed.sequenceNumber));
        return;
    }
    const Request answered = std::move(request->second);
    m_outstanding.erase(request);
    answered.handler(answered.sequenceNumber);
}
