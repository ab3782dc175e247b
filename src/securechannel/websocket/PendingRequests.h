#pragma once

#include "foundation/requests/RequestSendable.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// The requests a secure channel has sent and not yet seen end, without the socket: it matches replies to them by id
// and ends each exactly once, by its reply or by its own timeout on the clock.
//
// A firmware piece goes out as a binary frame, which names no request; during an update (from a prepare request
// until an execute request is added) a reply whose id nobody waits for therefore completes the oldest pending
// firmware piece.
//
// Main thread only. Destroying the table drops the pending requests without their completions.
class PendingRequests final {
public:
    // The clock outlives the table.
    explicit PendingRequests(Clock& clock);
    ~PendingRequests();
    PendingRequests(const PendingRequests&) = delete;
    PendingRequests& operator=(const PendingRequests&) = delete;

    // The user info key that marks a timeout, with the value true.
    static QString timedOutKey();
    static TransportError timedOutError();

    // Waits for the reply with the identifier, or ends with timedOutError() once the timeout has passed.
    void add(const QString& identifier, std::optional<RequestUrl> path, std::chrono::milliseconds timeout,
             RequestSendable::Completion completion);

    // Ends the request that a reply with the identifier answers; false (and logged) when none waits for it. The
    // request is taken out before its completion runs, which may add requests or destroy the table.
    bool complete(const QString& identifier, const std::optional<QByteArray>& data,
                  const std::optional<HttpResponse>& response, const std::optional<TransportError>& error);

    std::size_t count() const { return m_pending.size(); }

private:
    struct Pending;

    std::vector<std::unique_ptr<Pending>>::iterator find(const QString& identifier);

    Clock& m_clock;
    std::vector<std::unique_ptr<Pending>> m_pending;
    bool m_firmwareUpdateRunning = false;
};
