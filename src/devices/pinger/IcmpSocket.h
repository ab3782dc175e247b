#pragma once

#include "devices/pinger/IcmpPacket.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QSocketNotifier;

// The one ICMP socket of a family that every echo client of the thread sends through, so a network of hundreds of
// lights costs two descriptors rather than one per light. It opens a datagram socket, which needs no privilege where
// net.ipv4.ping_group_range admits the user's group, else a raw socket (CAP_NET_RAW).
//
// Requests go out under the socket's identifier with a sequence number of the socket's own; a reply is handed to the
// client that sent the request it answers, told apart by that sequence number (and, on a raw socket, which sees
// every ICMP message of the host, by the identifier, which a socket filter already checks in the kernel) and by the
// sender's address. Each request is answered once; requests not answered after the sequence numbers came round
// again are forgotten. The socket closes with its last client.
//
// Main thread only (one socket per thread and family).
class IcmpSocket final : public QObject, public std::enable_shared_from_this<IcmpSocket> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IcmpSocket)

public:
    enum class Kind { datagram, raw };
    // Called with the client's own sequence number of the answered request.
    using ReplyHandler = std::function<void(quint16 sequenceNumber)>;

    // The thread's socket of the family (AF_INET or AF_INET6), opened when there is none; the errno on failure.
    static std::shared_ptr<IcmpSocket> shared(int family, int& error);
    ~IcmpSocket() override;

    Kind kind() const { return m_kind; }
    quint16 identifier() const { return m_identifier; }

    // Sends one echo request to the socket address; the errno when it could not be sent. The owner's handler hears
    // the reply.
    std::optional<int> send(const void* owner, quint16 sequenceNumber, const QByteArray& payload,
                            const QByteArray& target, ReplyHandler handler);
    // Forgets the owner's requests: their replies are dropped.
    void forget(const void* owner);

private:
    struct Request {
        const void* owner;
        quint16 sequenceNumber;
        QByteArray target;
        ReplyHandler handler;
    };

    IcmpSocket(int descriptor, int family, Kind kind, quint16 identifier);
    static int open(int family, Kind& kind, quint16 identifier);
    void readPackets();
    void readAvailablePackets();
    void handlePacket(QByteArrayView packet, QByteArrayView sender);

    int m_descriptor;
    Kind m_kind;
    IcmpPacket::Layout m_layout;
    quint16 m_identifier;
    quint16 m_nextSequenceNumber = 0;
    QSocketNotifier* m_notifier;
    bool m_endsInsideNotifierSignal = false;
    std::unordered_map<quint16, Request> m_outstanding;
};
