#include "devices/pinger/IcmpEchoClient.h"

#include "devices/pinger/SocketAddress.h"
#include "foundation/logging/Logger.h"

#include <QHostInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <linux/filter.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Enough to remember every request of the last few minutes at the pinger's pace; older ones are never answered.
constexpr size_t maximumOutstanding = 64;
// Packets read per wake-up, so a flood cannot hold the event loop.
constexpr int maximumPacketsPerRead = 64;
// Larger than any echo reply to our requests; a longer packet is cut, which the parser reports.
constexpr size_t receiveBufferSize = 2048;

EchoClientError systemError(int errorNumber, const QString& description)
{
    return {EchoClientError::Domain::system, errorNumber, description, QString::fromLocal8Bit(strerror(errorNumber))};
}

QByteArray defaultPayload()
{
    QByteArray payload(IcmpEchoClient::defaultPayloadSize, '\0');
    for (qsizetype index = 0; index < payload.size(); ++index) {
        payload[index] = static_cast<char>('0' + index % 64);
    }
    return payload;
}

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

IcmpEchoClient::IcmpEchoClient(const QString& hostName, const std::optional<QByteArray>& hostAddress, QObject* parent)
    : EchoClient(parent), m_hostName(hostName), m_hostAddress(hostAddress),
      m_identifier(static_cast<quint16>(QRandomGenerator::global()->bounded(0x10000)))
{
}

IcmpEchoClient::~IcmpEchoClient()
{
    stop();
}

void IcmpEchoClient::start()
{
    if (m_state != State::idle) {
        return;
    }
    if (m_hostAddress) {
        // Reported from the event loop, as after a lookup, so the caller never hears back inside start().
        m_state = State::resolving;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_state == State::resolving) {
                    startWithAddress(*m_hostAddress);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    m_state = State::resolving;
    // Qt 6.4 leaks a lookup's slot object when its context object dies before the answer, so the answer goes to a
    // relay of its own that lives until then, and reaches the client only when it still exists.
    auto* relay = new QObject;
    QHostInfo::lookupHost(m_hostName, relay, [relay, client = QPointer<IcmpEchoClient>(this)](const QHostInfo& info) {
        relay->deleteLater();
        if (client) {
            client->hostLookedUp(info);
        }
    });
}

void IcmpEchoClient::stop()
{
    // A lookup still running is left to finish and its answer ignored: aborting it leaks its slot object in Qt 6.4.
    m_state = State::stopped;
    if (m_notifier) {
        // Possibly inside the notifier's own signal (a reply handler that stops us): delete it later.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void IcmpEchoClient::hostLookedUp(const QHostInfo& info)
{
    if (m_state != State::resolving) {
        return;
    }
    if (info.error() != QHostInfo::NoError) {
        // QHostInfo folds the resolver's "not found" answers into HostNotFound and keeps no code for them.
        const int code = info.error() == QHostInfo::HostNotFound ? EAI_NONAME : 0;
        fail({EchoClientError::Domain::hostLookup, code, info.errorString(), std::nullopt});
        return;
    }
    QHostAddress chosen;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = address;
            break;
        }
        if (chosen.isNull() && address.protocol() == QAbstractSocket::IPv6Protocol) {
            chosen = address;
        }
    }
    if (chosen.isNull()) {
        fail({EchoClientError::Domain::hostLookup, EAI_NONAME,
              QStringLiteral("no IPv4 or IPv6 address for %1").arg(m_hostName), std::nullopt});
        return;
    }
    startWithAddress(SocketAddress::fromHostAddress(chosen));
}

void IcmpEchoClient::startWithAddress(const QByteArray& address)
{
    const std::optional<int> family = SocketAddress::family(address);
    if (!family) {
        fail(systemError(EAFNOSUPPORT, QStringLiteral("not an IPv4 or IPv6 socket address")));
        return;
    }
    m_targetAddress =
        address.left(static_cast<qsizetype>(*family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)));
    if (!openSocket(*family)) {
        fail(systemError(errno, QStringLiteral("could not open an ICMP socket")));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &IcmpEchoClient::readPackets);
    m_state = State::running;
    LD_LOG(Debug, Network,
           QStringLiteral("pinging %1 over a %2 ICMP socket")
               .arg(hostText(),
                    m_socketKind == SocketKind::datagram ? QStringLiteral("datagram") : QStringLiteral("raw")));
    emit didStart(m_targetAddress);
}

bool IcmpEchoClient::openSocket(int family)
{
    const int protocol = family == AF_INET ? int{IPPROTO_ICMP} : int{IPPROTO_ICMPV6};
    constexpr int flags = SOCK_NONBLOCK | SOCK_CLOEXEC;
    m_socket = ::socket(family, SOCK_DGRAM | flags, protocol);
    if (m_socket >= 0) {
        m_socketKind = SocketKind::datagram;
        m_layout = family == AF_INET ? IcmpPacket::Layout::ipv4 : IcmpPacket::Layout::ipv6;
        return true;
    }
    m_socket = ::socket(family, SOCK_RAW | flags, protocol);
    if (m_socket < 0) {
        return false;
    }
    m_socketKind = SocketKind::raw;
    if (family == AF_INET) {
        m_layout = IcmpPacket::Layout::ipv4WithHeader;
        attachIdentifierFilter(m_socket, m_identifier);
    } else {
        m_layout = IcmpPacket::Layout::ipv6;
        attachEchoReplyFilter(m_socket);
    }
    return true;
}

void IcmpEchoClient::fail(const EchoClientError& error)
{
    stop();
    emit didFail(error);
}

void IcmpEchoClient::sendPing(const std::optional<QByteArray>& payload)
{
    if (m_state != State::running) {
        LD_LOG(Debug, Network, QStringLiteral("no echo request to %1: not started").arg(hostText()));
        return;
    }
    const quint16 sequenceNumber = m_nextSequenceNumber++;
    const IcmpPacket::Family family =
        m_layout == IcmpPacket::Layout::ipv6 ? IcmpPacket::Family::ipv6 : IcmpPacket::Family::ipv4;
    const QByteArray packet =
        IcmpPacket::echoRequest(family, m_identifier, sequenceNumber, payload ? *payload : defaultPayload());
    const ssize_t sent = ::sendto(m_socket, packet.constData(), static_cast<size_t>(packet.size()), 0,
                                  reinterpret_cast<const sockaddr*>(m_targetAddress.constData()),
                                  static_cast<socklen_t>(m_targetAddress.size()));
    if (sent != packet.size()) {
        const int errorNumber = sent < 0 ? errno : EMSGSIZE;
        emit didFailToSendPacket(sequenceNumber, systemError(errorNumber, QStringLiteral("could not send")));
        return;
    }
    m_outstanding.push_back(sequenceNumber);
    if (m_outstanding.size() > maximumOutstanding) {
        m_outstanding.pop_front();
    }
    emit didSendPacket(sequenceNumber);
}

void IcmpEchoClient::readPackets()
{
    std::array<char, receiveBufferSize> buffer{};
    for (int count = 0; count < maximumPacketsPerRead && m_state == State::running; ++count) {
        sockaddr_storage sender{};
        socklen_t senderLength = sizeof(sender);
        const ssize_t received =
            ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // A pending error report (an unreachable host, say) clears when read; the timeouts count it.
                LD_LOG(Debug, Network,
                       QStringLiteral("ICMP receive from %1: %2")
                           .arg(hostText(), QString::fromLocal8Bit(strerror(errno))));
            }
            return;
        }
        handlePacket(QByteArrayView(buffer.data(), received),
                     QByteArrayView(reinterpret_cast<const char*>(&sender), senderLength));
    }
}

void IcmpEchoClient::handlePacket(QByteArrayView packet, QByteArrayView sender)
{
    const std::optional<quint16> identifier =
        m_socketKind == SocketKind::raw ? std::optional<quint16>(m_identifier) : std::nullopt;
    const IcmpPacket::Parsed parsed = IcmpPacket::parseEchoReply(packet, m_layout, identifier);
    if (parsed.status == IcmpPacket::Status::otherMessage) {
        return;
    }
    if (parsed.status != IcmpPacket::Status::echoReply) {
        LD_LOG(Debug, Network, QStringLiteral("skipped ICMP packet for %1: %2").arg(hostText(), parsed.reason));
        return;
    }
    if (!sameHost(sender, m_targetAddress)) {
        LD_LOG(Debug, Network, QStringLiteral("skipped echo reply for %1 from another host").arg(hostText()));
        return;
    }
    const auto outstanding = std::find(m_outstanding.begin(), m_outstanding.end(), parsed.sequenceNumber);
    if (outstanding == m_outstanding.end()) {
        LD_LOG(Debug, Network,
               QStringLiteral("skipped echo reply for %1: #%2 not outstanding")
                   .arg(hostText())
                   .arg(parsed.sequenceNumber));
        return;
    }
    m_outstanding.erase(outstanding);
    emit didReceiveReply(parsed.sequenceNumber);
}

QString IcmpEchoClient::hostText() const
{
    return m_hostName.isEmpty() ? QStringLiteral("?") : m_hostName;
}
