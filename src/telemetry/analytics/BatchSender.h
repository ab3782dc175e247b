#pragma once

#include "telemetry/analytics/TelemetryWorker.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/core/TrackingError.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TelemetryStore;
class Transport;
struct StoredEvent;

// Moves events from the store to the backend: every queued event is stored first, and delivery reads the oldest
// events in batches of at most batchSize, removing a batch only after the transport accepted all of it, so nothing is
// lost when the program ends or the backend is away. A failed delivery leaves the batch stored and backs off: after n
// failures in a row nothing is sent for 2^min(n, 8) seconds of the worker's clock (2, 4, ... 256 s), and a delivery
// starts again by itself when that time is over (until stop()).
//
// With sendImmediately every queued event starts a delivery; otherwise a delivery runs every flushInterval and when
// batchSize events are stored. Runs on the telemetry worker; the transport talks to the network on a delivery thread
// of the sender's own, so the worker stays free to store events and keep its timed tasks while a request waits for
// its answer. One delivery runs at a time: a flush asked for meanwhile is answered by the one under way, which takes
// the events stored since it began.
class BatchSender final {
public:
    static constexpr qint64 defaultBatchSize = 50;
    static constexpr std::chrono::milliseconds defaultFlushInterval{30'000};

    // `shouldGiveUp` is handed to the transport: true while the client stops or is switched off.
    BatchSender(std::shared_ptr<Transport> transport, TelemetryStore& store, TelemetryWorker& worker, qint64 batchSize,
                std::chrono::milliseconds flushInterval, bool sendImmediately, std::function<bool()> shouldGiveUp);
    ~BatchSender();
    BatchSender(const BatchSender&) = delete;
    BatchSender& operator=(const BatchSender&) = delete;

    // The seconds to wait after that many failures in a row.
    static std::chrono::seconds backoff(qint64 consecutiveFailures);

    // Starts the periodic delivery (not with sendImmediately); stop() ends it.
    void start();
    void stop();
    void queue(const StoredEvent& event);
    // `done` runs on the worker once this delivery, or the one under way, has ended (at once when none can start).
    void flush(std::function<void()> done = {});

    qint64 consecutiveFailures() const { return m_consecutiveFailures; }
    bool isFlushing() const { return m_isFlushing; }

private:
    void schedulePeriodicFlush();
    // The delivery once the back-off of the last failure is over.
    void scheduleRetry();
    void sendNextBatch();
    void batchDelivered(const QStringList& insertIds, const std::optional<TrackingError>& error);
    void finishFlush();

    const TelemetryLogger m_logger{"BatchSender"};
    const std::shared_ptr<Transport> m_transport;
    TelemetryStore& m_store;
    TelemetryWorker& m_worker;
    const qint64 m_batchSize;
    const std::chrono::milliseconds m_flushInterval;
    const bool m_sendImmediately;
    const std::function<bool()> m_shouldGiveUp;
    std::optional<TelemetryWorker::TaskId> m_flushTask;
    std::optional<TelemetryWorker::TaskId> m_retryTask;
    qint64 m_consecutiveFailures = 0;
    std::optional<Clock::TimePoint> m_lastFailureTime;
    bool m_isFlushing = false;
    std::vector<std::function<void()>> m_whenFlushed;
    // A delivery's answer reaches the worker after the sender may have gone; it checks this first.
    const std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    // Last: it ends (joined) first, while everything its requests refer to is still there.
    std::unique_ptr<TelemetryWorker> m_delivery;
};
