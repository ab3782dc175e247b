#pragma once

#include "devices/pinger/EchoClientError.h"

#include <QByteArray>
#include <QObject>

#include <optional>

// Sends ICMP echo requests to one host and reports what becomes of them. The pinger drives it only through this
// interface, so tests can put a scripted client in its place.
//
// Every report arrives on the thread that called start(), from its event loop: started (with the socket address
// that will be pinged), failed (the client is unusable afterwards), sent and could not send (each with the
// request's sequence number), and a reply (with the sequence number it answers). Nothing is reported after stop().
class EchoClient : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EchoClient)

public:
    ~EchoClient() override;

    // Resolves the host name unless an address was given, opens the socket and reports started or failed.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Sends one echo request; without a payload the client's own default payload goes out.
    virtual void sendPing(const std::optional<QByteArray>& payload) = 0;
    // The sequence number the next request will carry.
    virtual quint16 nextSequenceNumber() const = 0;

signals:
    // The address in the socket-address layout (sockaddr_in or sockaddr_in6).
    void didStart(const QByteArray& address);
    void didFail(const EchoClientError& error);
    void didSendPacket(quint16 sequenceNumber);
    void didFailToSendPacket(quint16 sequenceNumber, const EchoClientError& error);
    void didReceiveReply(quint16 sequenceNumber);

protected:
    explicit EchoClient(QObject* parent = nullptr);
};
