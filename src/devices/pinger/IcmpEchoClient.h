#pragma once

#include "devices/pinger/EchoClient.h"
#include "devices/pinger/IcmpSocket.h"

#include <QString>

#include <memory>
#include <optional>

class QHostInfo;

// The ICMP echo client over the kernel's sockets, for IPv4 and IPv6.
//
// start() resolves the host name (QHostInfo, off the calling thread; an IPv4 address is preferred) unless an
// address was given, then sends through the thread's shared ICMP socket of the address's family (IcmpSocket), which
// tells the clients' replies apart. Every report comes from the event loop of the thread that called start(), never
// from inside a call.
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
    // The identifier the requests carry on a raw socket (a datagram socket puts the kernel's own); 0 until started.
    quint16 identifier() const { return m_socket ? m_socket->identifier() : 0; }

private:
    enum class State { idle, resolving, running, stopped };

    void hostLookedUp(const QHostInfo& info);
    void startWithAddress(const QByteArray& address);
    void fail(const EchoClientError& error);
    QString hostText() const;

    QString m_hostName;
    std::optional<QByteArray> m_hostAddress;
    QByteArray m_targetAddress;
    State m_state = State::idle;
    std::shared_ptr<IcmpSocket> m_socket;
    SocketKind m_socketKind = SocketKind::none;
    quint16 m_nextSequenceNumber = 0;
};
