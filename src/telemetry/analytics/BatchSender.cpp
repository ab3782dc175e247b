/*
 * Delivers stored events in a loop that passes between two threads. flush() opens a run, and
 * sendNextBatch() reads a batch on the worker and hands it to m_delivery; the answer comes back to
 * the worker as batchDelivered(), which removes the batch and asks for the next. A run closes in
 * finishFlush(), when the store is empty, the client gives up or a step fails. The delivery thread
 * does no more than call the transport and post the answer, so the store, m_isFlushing and the
 * failure count need no lock.
 */
#include "telemetry/analytics/BatchSender.h"

#include "telemetry/analytics/TelemetryStore.h"
#include "telemetry/analytics/Transport.h"

#include <QStringList>

#include <algorithm>

namespace {

using Level = TelemetryLogger::Level;

// Bounds the exponent, so the shift in backoff() cannot overflow however long the failures go on.
constexpr qint64 largestBackoffStep = 8;
constexpr std::chrono::seconds backoffCap{300};

} // namespace

// A batch size below 1 is raised to 1 and an interval below 1 ms to 1 ms; with an interval of 0
// the periodic flush would be due again at once.
BatchSender::BatchSender(std::shared_ptr<Transport> transport, TelemetryStore& store, TelemetryWorker& worker,
                         qint64 batchSize, std::chrono::milliseconds flushInterval, bool sendImmediately,
                         std::function<bool()> shouldGiveUp)
    : m_transport(std::move(transport)), m_store(store), m_worker(worker), m_batchSize(std::max<qint64>(batchSize, 1)),
      m_flushInterval(std::max(flushInterval, std::chrono::milliseconds(1))), m_sendImmediately(sendImmediately),
      m_shouldGiveUp(std::move(shouldGiveUp)), m_delivery(std::make_unique<TelemetryWorker>(worker.clock()))
{
}

// The timed tasks capture this, so they are cancelled before the members go.
BatchSender::~BatchSender()
{
    for (const std::optional<TelemetryWorker::TaskId>& task : {m_flushTask, m_retryTask}) {
        if (task) {
            m_worker.cancel(*task);
        }
    }
}

std::chrono::seconds BatchSender::backoff(qint64 consecutiveFailures)
{
    // Three failures give 2^3 = 8 s; eight or more give 2^8 = 256 s, which stays below the 300 s
    // cap.
    const qint64 exponent = std::clamp<qint64>(consecutiveFailures, 0, largestBackoffStep);
    return std::min(std::chrono::seconds(qint64(1) << exponent), backoffCap);
}

void BatchSender::start()
{
    if (m_sendImmediately || m_flushTask) {
        return;
    }
    m_logger.log(Level::info, QStringLiteral("BatchSender started with flush interval: %1s")
                                  .arg(QString::number(double(m_flushInterval.count()) / 1000.0, 'f', 1)));
    schedulePeriodicFlush();
}

void BatchSender::schedulePeriodicFlush()
{
    m_flushTask = m_worker.postAt(m_worker.clock().now() + m_flushInterval, [this] {
        // This task has fired, so its id is dropped before anything could cancel it. The next
        // period counts from the return of flush(), which does not wait for the delivery it
        // starts.
        m_flushTask.reset();
        flush();
        schedulePeriodicFlush();
    });
}

void BatchSender::stop()
{
    for (std::optional<TelemetryWorker::TaskId>* task : {&m_flushTask, &m_retryTask}) {
        if (*task) {
            m_worker.cancel(**task);
            task->reset();
        }
    }
    m_logger.log(Level::info, QStringLiteral("BatchSender stopped"));
}

void BatchSender::queue(const StoredEvent& event)
{
    // An event that cannot be stored is logged and dropped: delivery reads from the store alone.
    if (std::optional<TrackingError> error = m_store.addEvent(event)) {
        m_logger.log(Level::error, QStringLiteral("Failed to store event: ") + error->errorDescription());
        return;
    }
    if (m_sendImmediately || m_store.eventCount() >= m_batchSize) {
        flush();
    }
}

void BatchSender::flush(std::function<void()> done)
{
    // Recorded before the early returns below, so a caller who asks during a delivery is answered
    // when that one ends.
    if (done) {
        m_whenFlushed.push_back(std::move(done));
    }
    if (m_isFlushing) {
        return;
    }
    const Clock::TimePoint now = m_worker.clock().now();
    if (m_lastFailureTime && m_consecutiveFailures >= 1) {
        const auto wait = backoff(m_consecutiveFailures);
        const auto elapsed = now - *m_lastFailureTime;
        // Strict, so that the retry, due exactly when the back-off ends, gets through. After two
        // failures the wait is 4 s: a flush 1 s after the last one ends here with 3 s remaining,
        // and its callbacks run although the events stay stored.
        if (wait > elapsed) {
            const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(wait - elapsed);
            m_logger.log(Level::debug,
                         QStringLiteral("Skipping flush - in backoff period (%1s remaining)").arg(remaining.count()));
            finishFlush();
            return;
        }
    }
    m_isFlushing = true;
    if (const qint64 count = m_store.eventCount(); count > 0) {
        m_logger.log(Level::info, QStringLiteral("Flushing %1 pending events").arg(count));
    }
    sendNextBatch();
}

void BatchSender::sendNextBatch()
{
    // Asked again before each batch, so a stop takes effect between batches too.
    if (m_store.isEmpty() || m_shouldGiveUp()) {
        finishFlush();
        return;
    }
    TelemetryStore::Result<std::vector<StoredEvent>> read = m_store.peekEvents(m_batchSize);
    if (const TrackingError* error = std::get_if<TrackingError>(&read)) {
        m_logger.log(Level::error, QStringLiteral("Failed to read events from store: ") + error->errorDescription());
        finishFlush();
        return;
    }
    std::vector<StoredEvent> batch = std::move(std::get<std::vector<StoredEvent>>(read));
    if (batch.empty()) {
        finishFlush();
        return;
    }
    // The delivery thread may use this because it is joined before the other members go. The
    // answer it posts to the worker can outlive the sender and therefore carries the weak m_alive.
    m_delivery->post([this, alive = std::weak_ptr<const bool>(m_alive), batch = std::move(batch)] {
        std::optional<TrackingError> error = m_transport->send(batch, m_shouldGiveUp);
        QStringList insertIds;
        for (const StoredEvent& event : batch) {
            insertIds.append(event.insertId);
        }
        m_worker.post([this, alive, insertIds = std::move(insertIds), error = std::move(error)] {
            if (alive.lock()) {
                batchDelivered(insertIds, error);
            }
        });
    });
}

void BatchSender::batchDelivered(const QStringList& insertIds, const std::optional<TrackingError>& error)
{
    if (error) {
        ++m_consecutiveFailures;
        m_lastFailureTime = m_worker.clock().now();
        m_logger.log(Level::warning,
                     QStringLiteral("Failed to send %1 events (attempt %2). Will retry in %3s. Error: %4")
                         .arg(insertIds.size())
                         .arg(m_consecutiveFailures)
                         .arg(backoff(m_consecutiveFailures).count())
                         .arg(error->errorDescription()));
        // Must come before finishFlush(): a callback there may call stop(), which has to find the
        // retry in order to cancel it.
        scheduleRetry();
        finishFlush();
        return;
    }
    // When removal fails the run ends, as the next read could return the same batch and send it
    // over and over. The events stay stored and a later flush sends them again under the same
    // insert ids.
    if (std::optional<TrackingError> removal = m_store.removeEvents(insertIds)) {
        m_logger.log(Level::error,
                     QStringLiteral("Failed to remove sent events from store: ") + removal->errorDescription());
        finishFlush();
        return;
    }
    if (m_consecutiveFailures >= 1) {
        m_logger.log(Level::info,
                     QStringLiteral("Send succeeded after %1 consecutive failures").arg(m_consecutiveFailures));
        m_consecutiveFailures = 0;
        m_lastFailureTime.reset();
    }
    sendNextBatch();
}

void BatchSender::scheduleRetry()
{
    // Sent at once or periodically, the next delivery might otherwise wait for the next event, or the next period.
    if (m_retryTask) {
        m_worker.cancel(*m_retryTask);
    }
    m_retryTask = m_worker.postAt(*m_lastFailureTime + backoff(m_consecutiveFailures), [this] {
        m_retryTask.reset();
        flush();
    });
}

void BatchSender::finishFlush()
{
    m_isFlushing = false;
    std::vector<std::function<void()>> waiting;
    // Taken out before the calls, because a callback may call flush() and add to m_whenFlushed
    // while this loop runs. With m_isFlushing already false, such a flush can start a new run.
    waiting.swap(m_whenFlushed);
    for (const std::function<void()>& done : waiting) {
        done();
    }
}
