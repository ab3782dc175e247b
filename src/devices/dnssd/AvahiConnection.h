#pragma once

#include "devices/dnssd/AvahiQtPoll.h"
#include "platform/Clock.h"

#include <QObject>

#include <chrono>
#include <memory>

struct AvahiClient;

// One connection of the Avahi client library to the avahi-daemon over the system bus, run on the Qt event loop.
//
// open() connects; once the daemon runs, running() tells the owner to make its browsers, resolvers or entry groups
// with client(). When the daemon (or the bus) goes away, lost() tells the owner that every object made with the
// client is gone, and the connection tries again after a pause that doubles with every failed attempt (up to a
// minute), so discovery comes back by itself when the daemon is restarted. close() ends all of it.
//
// Main thread only. The pauses run on the clock the connection was given (the Avahi library's own timeouts run on
// real time through the poll adapter).
class AvahiConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvahiConnection)

public:
    static constexpr std::chrono::milliseconds firstReconnectDelay{1000};
    static constexpr std::chrono::milliseconds longestReconnectDelay{60000};

    // The clock outlives the connection.
    explicit AvahiConnection(Clock& clock, QObject* parent = nullptr);
    ~AvahiConnection() override;

    // Connects now, and again after every loss, until close(). Nothing while already open.
    void open();
    // Frees the client and everything made with it; no more signals.
    void close();
    bool isOpen() const { return m_open; }

    // The client while the daemon runs; null otherwise.
    AvahiClient* client() const { return m_running ? m_client : nullptr; }

signals:
    // The daemon runs: objects can be made with client().
    void running();
    // No daemon (error: an Avahi error code): an attempt to connect failed, or a running connection broke and every
    // object made with the client is gone. Another attempt follows after the pause.
    void lost(int error);

private:
    static void stateChanged(AvahiClient* client, int state, void* userdata);
    void connectNow();
    void failed(int error);
    void freeClient();

    AvahiQtPoll m_poll;
    AvahiClient* m_client = nullptr;
    bool m_open = false;
    bool m_running = false;
    bool m_connecting = false;
    const std::unique_ptr<Timer> m_reconnectTimer;
    std::chrono::milliseconds m_reconnectDelay = firstReconnectDelay;
};
