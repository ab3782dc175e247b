/*
 * Takes one host from a name or a ready address to a running series of echo requests. Both ways in
 * start() meet in startWithAddress(), which borrows the thread's shared socket and moves the state
 * from resolving to running. stop() ends any state, and fail() goes through it before reporting.
 * Callbacks that may arrive late test the state first, so an answer that comes after stop() has no
 * effect. Requests are registered on the shared socket under this object's address, which is how
 * stop() withdraws them.
 */
#include "devices/pinger/IcmpEchoClient.h"

#include "devices/pinger/SocketAddress.h"
#include "foundation/logging/Logger.h"

#include <QHostInfo>
#include <QPointer>

#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace {

// The number goes in twice: as the code for programs and, through strerror, as the failure reason
// for people.
EchoClientError systemError(int errorNumber, const QString& description)
{
    return {EchoClientError::Domain::system, errorNumber, description, QString::fromLocal8Bit(strerror(errorNumber))};
}

QByteArray defaultPayload()
{
    QByteArray payload(IcmpEchoClient::defaultPayloadSize, '\0');
    for (qsizetype index = 0; index < payload.size(); ++index) {
        // Counts up from '0', so byte 0 is '0' and byte 55 is 'g'. The modulo would keep a larger
        // payload in printable ASCII, ending at 'o' before it starts over.
        payload[index] = static_cast<char>('0' + index % 64);
    }
    return payload;
}

} // namespace

IcmpEchoClient::IcmpEchoClient(const QString& hostName, const std::optional<QByteArray>& hostAddress, QObject* parent)
    : EchoClient(parent), m_hostName(hostName), m_hostAddress(hostAddress)
{
}

IcmpEchoClient::~IcmpEchoClient()
{
    // The shared socket can outlive this client, so requests filed under this address must go
    // before the address can belong to another object.
    stop();
}

void IcmpEchoClient::start()
{
    // Also true after stop(), which never returns the state to idle; that makes the client
    // one-shot.
    if (m_state != State::idle) {
        return;
    }
    if (m_hostAddress) {
        // Reported from the event loop, as after a lookup, so the caller never hears back inside start().
        m_state = State::resolving;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // stop() may have run between the queueing and this call. If the client was
                // destroyed instead, Qt drops the call, as `this` is its context object.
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
        // The relay has no parent, so nothing else frees it; the deletion waits for the event loop
        // because the answer is being delivered through it.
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
    if (m_socket) {
        // Must come before the reset: other clients may keep the socket open, and it would go on
        // holding this client's requests.
        m_socket->forget(this);
        m_socket.reset();
    }
}

void IcmpEchoClient::hostLookedUp(const QHostInfo& info)
{
    // The lookup is not aborted by stop(), so its answer can still arrive here.
    if (m_state != State::resolving) {
        return;
    }
    if (info.error() != QHostInfo::NoError) {
        // QHostInfo folds the resolver's "not found" answers into HostNotFound and keeps no code for them.
        const int code = info.error() == QHostInfo::HostNotFound ? EAI_NONAME : 0;
        fail({EchoClientError::Domain::hostLookup, code, info.errorString(), std::nullopt});
        return;
    }
    // The first IPv4 address wins, else the first IPv6 one. For the answers v6 A, v6 B, v4 C the
    // loop picks C; without C it stays with A, because B finds the choice already made.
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
    // The address may come straight from the constructor's caller, so its family and length are
    // checked before use.
    const std::optional<int> family = SocketAddress::family(address);
    if (!family) {
        fail(systemError(EAFNOSUPPORT, QStringLiteral("not an IPv4 or IPv6 socket address")));
        return;
    }
    // Cut to the exact structure, since the socket passes the size of these bytes to sendto as the
    // address length. An address handed over in a 128-byte sockaddr_storage shrinks to 16 bytes
    // for IPv4 or 28 for IPv6.
    m_targetAddress =
        address.left(static_cast<qsizetype>(*family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)));
    int error = 0;
    m_socket = IcmpSocket::shared(*family, error);
    if (!m_socket) {
        fail(systemError(error, QStringLiteral("could not open an ICMP socket")));
        return;
    }
    m_socketKind = m_socket->kind() == IcmpSocket::Kind::datagram ? SocketKind::datagram : SocketKind::raw;
    // Set before the signal, so that a slot on didStart can call sendPing() at once.
    m_state = State::running;
    LD_LOG(Debug, Network,
           QStringLiteral("pinging %1 over a %2 ICMP socket")
               .arg(hostText(),
                    m_socketKind == SocketKind::datagram ? QStringLiteral("datagram") : QStringLiteral("raw")));
    emit didStart(m_targetAddress);
}

void IcmpEchoClient::fail(const EchoClientError& error)
{
    // Stopping first means a slot on didFail finds the socket released and the client already
    // finished.
    stop();
    emit didFail(error);
}

void IcmpEchoClient::sendPing(const std::optional<QByteArray>& payload)
{
    if (m_state != State::running) {
        LD_LOG(Debug, Network, QStringLiteral("no echo request to %1: not started").arg(hostText()));
        return;
    }
    // The number is used up even when sending fails, so a failure report and the next request
    // never share one. After 65535 it wraps to 0.
    const quint16 sequenceNumber = m_nextSequenceNumber++;
    const QPointer<IcmpEchoClient> client(this);
    // The socket puts a sequence number of its own on the wire and gives this client's number back
    // to the handler. The handler holds a guarded pointer and tests the state, so a reply reaches
    // neither a deleted nor a stopped client.
    const std::optional<int> error = m_socket->send(this, sequenceNumber, payload ? *payload : defaultPayload(),
                                                    m_targetAddress, [client](quint16 answered) {
                                                        if (client && client->m_state == State::running) {
                                                            emit client->didReceiveReply(answered);
                                                        }
                                                    });
    if (error) {
        emit didFailToSendPacket(sequenceNumber, systemError(*error, QStringLiteral("could not send")));
        return;
    }
    emit didSendPacket(sequenceNumber);
}

QString IcmpEchoClient::hostText() const
{
    // A client made from an address may have no host name; this keeps its log lines readable.
    return m_hostName.isEmpty() ? QStringLiteral("?") : m_hostName;
}
