#pragma once

#include "devices/pinger/DevicePinger.h"
#include "devices/pinger/EchoClient.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class FakeEchoClient;

// What the scripted echo clients do; a test changes it while pingers run.
struct FakeNetwork {
    // Clients neither start nor fail: their pinger never sends and never reports.
    bool silent = false;
    // Clients whose start fails before one starts.
    int failingStarts = 0;
    bool answering = true;
    bool sendFails = false;
    quint16 firstSequenceNumber = 0;

    int clientsMade = 0;
    std::vector<std::optional<QByteArray>> payloads;
    // The client made last, while it exists.
    QPointer<FakeEchoClient> current;

    // Whether the client made last is still in use: made and not stopped.
    bool pinging() const;
    // Makes clients that follow this network, which must outlive them.
    DevicePinger::EchoClientFactory factory();
};

// An echo client that reports from the event loop, as the real one does.
class FakeEchoClient final : public EchoClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeEchoClient)

public:
    explicit FakeEchoClient(FakeNetwork& network);
    ~FakeEchoClient() override;

    void start() override;
    void stop() override { m_stopped = true; }
    void sendPing(const std::optional<QByteArray>& payload) override;
    quint16 nextSequenceNumber() const override { return m_next; }
    bool stopped() const { return m_stopped; }

private:
    void later(std::function<void()> report);

    FakeNetwork& m_network;
    quint16 m_next;
    bool m_stopped = false;
};
