/*
 * Gives the application one place to report errors and messages, whether or not reporting has
 * started. While it is not started, reports wait in two bounded lists; a successful start()
 * replays them through trackStarted() and captureStarted(), the same functions that later reports
 * take. Errors pass a deduplicator on the way to the transport, messages do not. One mutex guards
 * the state: the public methods take it, while the two ...Started functions and debugLogging()
 * expect it to be held.
 */
#include "telemetry/crash/SentryTracker.h"

#include "telemetry/core/IdentityProviding.h"
#include "telemetry/crash/SentryTransportProtocol.h"

namespace {

template <typename T> void appendBounded(QList<T>& queue, T entry)
{
    // A full list gives up its oldest entry, so the latest maxPending reports survive a long wait.
    if (queue.size() >= SentryTracker::maxPending) {
        queue.removeFirst();
    }
    queue.append(std::move(entry));
}

} // namespace

SentryTracker::SentryTracker(TransportFactory makeTransport) : m_makeTransport(std::move(makeTransport)) {}

SentryTracker::~SentryTracker() = default;

void SentryTracker::start(const SentryConfiguration& configuration, std::shared_ptr<IdentityProviding> identity,
                          std::unique_ptr<SentryTransportProtocol> transport)
{
    QMutexLocker locker(&m_mutex);
    if (m_isStarted) {
        m_logger.log(TelemetryLogger::Level::warning,
                     QStringLiteral("SentryTracker already started, ignoring duplicate start call"));
        return;
    }
    // Configuration, identity, transport and deduplicator are replaced on each attempt, also after
    // a failed one or a stop(), so a retry does not reuse the earlier transport.
    m_configuration = configuration;
    m_identity = std::move(identity);
    // A transport passed in takes precedence; the factory is asked only when there is none.
    m_transport = transport ? std::move(transport) : m_makeTransport();
    // A fresh deduplicator remembers nothing of an earlier run, so an error reported before a
    // stop() can be sent again.
    m_deduplicator.emplace(ErrorDeduplicator::defaultMaxHashes);
    if (!m_transport->start(configuration)) {
        // Not running: the client said why, once. What waits goes to a start that works.
        return;
    }
    // Set before the waiting reports are replayed below, so that they carry the user as well. The
    // identity must not be null here.
    m_transport->setUser(m_identity->deviceId());
    m_isStarted = true;
    m_logger.log(TelemetryLogger::Level::info,
                 QStringLiteral("SentryTracker started with environment: ") + configuration.environment);

    if (!m_pendingErrors.isEmpty()) {
        m_logger.log(TelemetryLogger::Level::info,
                     QStringLiteral("Processing %1 pending errors").arg(m_pendingErrors.size()));
        // The list is emptied before the replay, so each entry is handed over once. Waiting errors
        // go before waiting messages, whatever order they arrived in, but each list keeps its own
        // order.
        const QList<PendingError> errors = std::exchange(m_pendingErrors, {});
        for (const PendingError& pending : errors) {
            trackStarted(pending.error, pending.context);
        }
    }
    if (!m_pendingMessages.isEmpty()) {
        m_logger.log(TelemetryLogger::Level::info,
                     QStringLiteral("Processing %1 pending messages").arg(m_pendingMessages.size()));
        const QList<PendingMessage> messages = std::exchange(m_pendingMessages, {});
        for (const PendingMessage& pending : messages) {
            captureStarted(pending);
        }
    }
}

void SentryTracker::stop()
{
    QMutexLocker locker(&m_mutex);
    if (m_isStarted) {
        // Only the flag changes. Reports made from now on wait for the next start(), while the
        // transport stays, so that flush() and the scope calls still reach it.
        m_isStarted = false;
        m_logger.log(TelemetryLogger::Level::info, QStringLiteral("SentryTracker stopped"));
    }
}

bool SentryTracker::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_isStarted;
}

void SentryTracker::track(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    QMutexLocker locker(&m_mutex);
    if (!m_isStarted) {
        // Duplicates are not filtered here but at the replay, so repeated errors each take a place
        // in the list until then.
        appendBounded(m_pendingErrors, PendingError{error, context});
        m_logger.log(TelemetryLogger::Level::debug,
                     QStringLiteral("Queued error (waiting for start): ") + error.localizedDescription);
        return;
    }
    trackStarted(error, context);
}

void SentryTracker::track(const TrackedError& error, const QVariantMap& extra)
{
    // The extras travel in a context of level error whose first argument is left empty.
    track(error, ErrorContext({}, extra, ErrorLevel::error));
}

void SentryTracker::trackStarted(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    if (!m_transport || !m_deduplicator) {
        return;
    }
    // Asked only once the error is about to be sent, so an error dropped from the full waiting
    // list never counts as already tracked.
    if (!m_deduplicator->shouldTrack(error)) {
        m_logger.log(TelemetryLogger::Level::debug,
                     QStringLiteral("Error already tracked, skipping: ") + error.localizedDescription);
        return;
    }
    m_transport->capture(error, context);
    if (debugLogging()) {
        m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("Tracked error: ") + error.localizedDescription);
    }
}

void SentryTracker::captureMessage(const QString& message, ErrorLevel level,
                                   const QList<TrackingAttachment>& attachments,
                                   const std::optional<ErrorContext>& context)
{
    QMutexLocker locker(&m_mutex);
    if (!m_isStarted) {
        appendBounded(m_pendingMessages, PendingMessage{message, level, attachments, context});
        m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("Queued message (waiting for start): ") + message);
        return;
    }
    // Packed into the same struct as a waiting message, so that direct and replayed messages share
    // one path.
    captureStarted({message, level, attachments, context});
}

void SentryTracker::captureStarted(const PendingMessage& message)
{
    if (!m_transport) {
        return;
    }
    m_transport->captureMessage(message.message, message.level, message.attachments, message.context);
    if (debugLogging()) {
        m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("Captured message: ") + message.message);
    }
}

bool SentryTracker::debugLogging() const
{
    // False until a start() has stored a configuration.
    return m_configuration && m_configuration->enableDebugLogging;
}

void SentryTracker::setUser(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    // This and the calls below test for a transport rather than m_isStarted: before the first
    // start() they do nothing, and after a stop() they still work.
    if (m_transport) {
        m_transport->setUser(id);
    }
}

void SentryTracker::clearUser()
{
    QMutexLocker locker(&m_mutex);
    if (m_transport) {
        m_transport->clearUser();
    }
}

void SentryTracker::addBreadcrumb(const QString& message, const QString& category, ErrorLevel level)
{
    QMutexLocker locker(&m_mutex);
    if (m_transport) {
        m_transport->addBreadcrumb(message, category, level);
    }
}

void SentryTracker::flush(std::chrono::milliseconds timeout)
{
    QMutexLocker locker(&m_mutex);
    if (m_transport) {
        // Covers what the transport already has; reports in the waiting lists stay there. The
        // mutex is held meanwhile, so other calls on the tracker wait until this returns.
        m_transport->flush(timeout);
    }
}

qsizetype SentryTracker::pendingErrorCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_pendingErrors.size();
}

qsizetype SentryTracker::pendingMessageCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_pendingMessages.size();
}
