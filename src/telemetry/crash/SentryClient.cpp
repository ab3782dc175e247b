/*
 * Queues events and posts them to the service from one worker thread. captureEvent completes an
 * event with withScope on the caller's thread, samples it and queues it; run takes events from the
 * front and deliver sends each, then tells the completion how it ended. m_scopeMutex guards what
 * is merged into events, m_queueMutex the queue, the DSN, the rate limit and the stop flag, and
 * the two are never held together. Completions run with neither held. close leaves the worker
 * alive for a later start, while the destructor ends it.
 */
#include "telemetry/crash/SentryClient.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/ThreadSignalStack.h"
#include "telemetry/core/HttpPost.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "telemetry/crash/SentryEnvelope.h"
#include "telemetry/crash/SentryRateLimits.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// The worker looks again at least this often, so that a wait on a clock that a test moves ends soon after.
constexpr auto idleWait = std::chrono::seconds(1);

QString newEventId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool accepted(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

SentryClient::SentryClient(Clock& clock, QString release) : m_clock(clock), m_release(std::move(release)) {}

SentryClient::~SentryClient()
{
    stopWorker();
}

bool SentryClient::start(const SentryConfiguration& configuration)
{
    // A refused DSN returns before the settings, the worker or m_enabled are touched, so a client
    // already running keeps going as it was.
    auto parsed = SentryDsn::parse(configuration.dsn);
    if (const QString* reason = std::get_if<QString>(&parsed)) {
        // Said once: the user's switch may try again and again with the same address.
        if (!std::exchange(m_refusalLogged, true)) {
            public_os_log(LogCategory::Telemetry, LogLevel::Error,
                          QStringLiteral("crash reporting stays off: %1").arg(*reason));
        }
        return false;
    }
    {
        const std::lock_guard lock(m_scopeMutex);
        m_environment = configuration.environment;
        m_sampleRate = configuration.sampleRate;
    }
    const SentryDsn& dsn = std::get<SentryDsn>(parsed);
    {
        const std::lock_guard lock(m_queueMutex);
        m_dsn = dsn;
        m_stopping = false;
    }
    // After close the worker is still there and is reused; assigning a new thread over a joinable
    // one would terminate the process.
    if (!m_worker.joinable()) {
        m_worker = std::thread([this] { run(); });
    }
    // Set last, since a queued event makes run read m_dsn, which must hold a value by then.
    m_enabled = true;
    public_os_log(LogCategory::Telemetry, LogLevel::Info,
                  QStringLiteral("crash reporting started, reports go to %1").arg(dsn.host()));
    return true;
}

void SentryClient::close()
{
    m_enabled = false;
    std::deque<Queued> discarded;
    {
        const std::lock_guard lock(m_queueMutex);
        // Swapped out so that the completions run after the lock is released; one that called back
        // into the client could otherwise block on this mutex.
        discarded.swap(m_queue);
        // A delivery under way compares this counter with the value it noted earlier; a difference
        // makes it report discarded, even when a reply came.
        ++m_generation;
    }
    m_wake.notify_all();
    for (Queued& queued : discarded) {
        if (queued.completion) {
            queued.completion(Delivery::discarded);
        }
    }
    const std::lock_guard lock(m_scopeMutex);
    m_breadcrumbs.clear();
}

bool SentryClient::isEnabled() const
{
    return m_enabled;
}

void SentryClient::addBreadcrumb(const Breadcrumb& breadcrumb)
{
    const std::lock_guard lock(m_scopeMutex);
    if (m_breadcrumbs.size() >= maximumBreadcrumbs) {
        m_breadcrumbs.removeFirst();
    }
    m_breadcrumbs.append(breadcrumb);
}

void SentryClient::captureEvent(const SentryEvent& event)
{
    captureEvent(event, {});
}

// When the event is refused, the completion runs on the calling thread before this returns;
// otherwise it runs later, from close or the worker. It may be empty.
void SentryClient::captureEvent(const SentryEvent& event, Completion completion)
{
    const auto refuse = [&completion](Delivery delivery) {
        if (completion) {
            completion(delivery);
        }
    };
    if (!m_enabled) {
        refuse(Delivery::discarded);
        return;
    }
    SentryEvent scoped = withScope(event);
    float sampleRate = 1.0F;
    {
        const std::lock_guard lock(m_scopeMutex);
        sampleRate = m_sampleRate;
    }
    // Crashes are always sent; the rate samples the errors the application reports.
    if (scoped.level != ErrorLevel::fatal && sampleRate < 1.0F &&
        QRandomGenerator::global()->generateDouble() >= sampleRate) {
        // generateDouble gives 0 up to but not including 1: at a rate of 0.25 a draw of 0.2 is
        // kept and 0.3 dropped, and a rate of 0 drops all but fatal events.
        refuse(Delivery::discarded);
        return;
    }
    {
        const std::lock_guard lock(m_queueMutex);
        if (m_queue.size() < maximumQueuedEvents) {
            m_queue.push_back({std::move(scoped), std::move(completion)});
            m_wake.notify_all();
            return;
        }
    }
    // A full queue counts as not delivered, not as discarded, so a crash record's file is kept for
    // the next start.
    refuse(Delivery::notDelivered);
}

void SentryClient::setUser(const std::optional<QString>& id)
{
    const std::lock_guard lock(m_scopeMutex);
    m_userId = id;
}

void SentryClient::setContext(const QString& name, const QVariantMap& values)
{
    const std::lock_guard lock(m_scopeMutex);
    m_contexts.insert(name, values);
}

bool SentryClient::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_queueMutex);
    // An empty queue is not enough, because run removes an event before sending it; m_inFlight
    // covers that gap.
    return m_clock.waitUntil(m_wake, lock, m_clock.now() + timeout, [this] { return m_queue.empty() && !m_inFlight; });
}

SentryEvent SentryClient::withScope(const SentryEvent& event) const
{
    // What the event already carries wins over the scope, apart from the environment, which is
    // overwritten in every case.
    SentryEvent scoped = event;
    if (scoped.eventId.isEmpty()) {
        scoped.eventId = newEventId();
    }
    if (scoped.timestamp == std::chrono::system_clock::time_point{}) {
        scoped.timestamp = std::chrono::system_clock::now();
    }
    // A crash of an earlier run keeps the release that crashed.
    if (scoped.release.isEmpty()) {
        scoped.release = m_release;
    }
    const std::lock_guard lock(m_scopeMutex);
    scoped.environment = m_environment;
    if (!scoped.userId) {
        scoped.userId = m_userId;
    }
    for (auto it = m_contexts.constBegin(); it != m_contexts.constEnd(); ++it) {
        if (!scoped.contexts.contains(it.key())) {
            scoped.contexts.insert(it.key(), it.value());
        }
    }
    if (scoped.takesScopeBreadcrumbs) {
        scoped.breadcrumbs = m_breadcrumbs + scoped.breadcrumbs;
    }
    return scoped;
}

void SentryClient::run()
{
    ThreadSignalStack::prepareThisThread();
    std::unique_lock lock(m_queueMutex);
    while (!m_stopping) {
        const Clock::TimePoint now = m_clock.now();
        if (m_queue.empty()) {
            m_clock.waitUntil(m_wake, lock, now + idleWait, [this] { return m_stopping || !m_queue.empty(); });
            continue;
        }
        if (now < m_limitedUntil) {
            // A limit 30 seconds away is waited out in steps of at most idleWait, and close ends
            // the wait by emptying the queue. New events do not shorten it.
            m_clock.waitUntil(m_wake, lock, std::min(m_limitedUntil, now + idleWait),
                              [this] { return m_stopping || m_queue.empty(); });
            continue;
        }
        Queued queued = std::move(m_queue.front());
        m_queue.pop_front();
        m_inFlight = true;
        // Copied under the lock, as start may replace m_dsn while the sending runs unlocked.
        const SentryDsn dsn = *m_dsn;
        lock.unlock();
        deliver(queued, dsn);
        lock.lock();
        m_inFlight = false;
        m_wake.notify_all();
    }
}

void SentryClient::deliver(Queued& queued, const SentryDsn& dsn)
{
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_queueMutex);
        generation = m_generation;
    }
    const Clock::TimePoint deadline = m_clock.now() + deliveryTimeout;
    // Only the user's opt-out drops an event; a client that stops with the process leaves it undelivered, so that a
    // crash record stays for the next start.
    const auto dropped = [&] {
        const std::lock_guard lock(m_queueMutex);
        return m_generation != generation;
    };
    const auto stopping = [&] {
        const std::lock_guard lock(m_queueMutex);
        return m_stopping;
    };
    const auto shouldGiveUp = [&] { return dropped() || stopping() || m_clock.now() >= deadline; };
    const QByteArray body = SentryEnvelope::build(queued.event, std::chrono::system_clock::now());
    const QString client = QStringLiteral("lumidock/") + QCoreApplication::applicationVersion();
    const std::optional<HttpPost::Reply> reply = HttpPost::send(
        dsn.envelopeUrl(),
        {{"Content-Type", "application/x-sentry-envelope"}, {"X-Sentry-Auth", dsn.authHeader(client).toLatin1()}}, body,
        shouldGiveUp);

    Delivery delivery = Delivery::notDelivered;
    if (dropped()) {
        delivery = Delivery::discarded;
    } else if (reply) {
        const auto systemNow = std::chrono::system_clock::now();
        if (const auto until = SentryRateLimits::sendAgainAfter(reply->status, reply->header("retry-after"),
                                                                reply->header("x-sentry-rate-limits"), systemNow)) {
            const std::lock_guard lock(m_queueMutex);
            // The limit arrives in wall-clock time but the worker waits on m_clock, so 60 seconds
            // after systemNow becomes 60 seconds after m_clock.now().
            m_limitedUntil = m_clock.now() + std::chrono::duration_cast<Clock::TimePoint::duration>(*until - systemNow);
        }
        // A refused event is not queued again, not even after a rate limit; the completion decides
        // what to keep.
        delivery = accepted(reply->status) ? Delivery::delivered : Delivery::notDelivered;
    }
    // Info at most: an error line would come back here as an event of its own, and fail again.
    if (delivery != Delivery::delivered) {
        public_os_log(LogCategory::Telemetry, LogLevel::Info,
                      reply ? QStringLiteral("crash report not accepted, status %1").arg(reply->status)
                            : QStringLiteral("crash report not delivered"));
    }
    if (queued.completion) {
        queued.completion(delivery);
    }
}

void SentryClient::stopWorker()
{
    {
        const std::lock_guard lock(m_queueMutex);
        // Set under the mutex so that the worker cannot miss the wake between checking and
        // waiting. Events still queued are left without their completions being called.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}
