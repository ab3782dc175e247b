/*
 * Plays the echo client for pinger tests, following flags that the shared FakeNetwork holds.
 * Starts and replies are reported later from the event loop, whereas the outcome of a send is
 * signalled before sendPing() returns. Flags are read at the moment of the call, so a change
 * affects later calls but not reports already queued.
 */
#include "tests/devices/pinger/FakeEchoClient.h"

#include "devices/pinger/SocketAddress.h"

#include <QHostAddress>

#include <netdb.h>

#include <cerrno>

DevicePinger::EchoClientFactory FakeNetwork::factory()
{
    return [this](const QString&, const std::optional<QByteArray>&) {
        ++clientsMade;
        auto client = std::make_unique<FakeEchoClient>(*this);
        current = client.get();
        return client;
    };
}

bool FakeNetwork::pinging() const
{
    return current && !current->stopped();
}

FakeEchoClient::FakeEchoClient(FakeNetwork& network) : m_network(network), m_next(network.firstSequenceNumber) {}

FakeEchoClient::~FakeEchoClient() = default;

void FakeEchoClient::start()
{
    if (m_network.silent) {
        return;
    }
    // The failure is used up here and not on delivery, so each start consumes at most one.
    const bool fails = m_network.failingStarts > 0;
    m_network.failingStarts -= fails ? 1 : 0;
    later([this, fails] {
        if (fails) {
            emit didFail({EchoClientError::Domain::hostLookup, EAI_NONAME, QStringLiteral("Host not found"), {}});
        } else {
            emit didStart(SocketAddress::fromHostAddress(QHostAddress::LocalHost));
        }
    });
}

void FakeEchoClient::sendPing(const std::optional<QByteArray>& payload)
{
    m_network.payloads.push_back(payload);
    // A failed send uses up a number too; after 65535 the count wraps to 0.
    const quint16 sequenceNumber = m_next++;
    if (m_network.sendFails) {
        emit didFailToSendPacket(sequenceNumber,
                                 {EchoClientError::Domain::system, ENETUNREACH, QStringLiteral("could not send"),
                                  QStringLiteral("Network is unreachable")});
        return;
    }
    emit didSendPacket(sequenceNumber);
    if (m_network.answering) {
        later([this, sequenceNumber] { emit didReceiveReply(sequenceNumber); });
    }
}

void FakeEchoClient::later(std::function<void()> report)
{
    QMetaObject::invokeMethod(
        this,
        [this, report = std::move(report)] {
            // Checked on delivery, because stop() may come after queueing.
            if (!m_stopped) {
                report();
            }
        },
        Qt::QueuedConnection);
}
