/*
 * Tracks the start and end of a session and keeps enough state in the store to report, at the next
 * start, a session that never got its end event. startSession first settles what the previous run
 * left, then writes its own state and begins a heartbeat that renews the last known time alive.
 * endSession stops the heartbeat, marks the end as graceful and tracks the end event. Store
 * failures are logged and do not stop a session from starting or ending. The methods and the
 * heartbeat share their state without a lock, so they must all run on the worker.
 */
#include "telemetry/analytics/SessionManager.h"

#include "telemetry/analytics/SessionEvents.h"
#include "telemetry/analytics/TelemetryStore.h"

#include <QDateTime>

namespace {

using Level = TelemetryLogger::Level;

// The default textual form of a time in the log: 2025-01-31 08:15:42 +0000.
QString describeTime(PropertyValue::Date time)
{
    // The time is formatted in UTC, which is what makes the fixed " +0000" suffix true.
    return QDateTime::fromMSecsSinceEpoch(StoredEvent::milliseconds(time), Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" +0000");
}

// A stored time, or nothing when the key is absent or does not parse; the store's failure is passed on.
std::variant<std::optional<PropertyValue::Date>, TrackingError> storedTime(TelemetryStore& store, SessionStateKey key)
{
    TelemetryStore::Result<std::optional<QString>> text = store.getSessionState(key);
    if (const TrackingError* error = std::get_if<TrackingError>(&text)) {
        return *error;
    }
    const std::optional<QString>& value = std::get<std::optional<QString>>(text);
    return value ? TelemetryStore::parseDate(*value) : std::nullopt;
}

} // namespace

SessionManager::SessionManager(TelemetryStore& store, TelemetryWorker& worker, Track track, WallClock wallClock)
    : m_store(store), m_worker(worker), m_track(std::move(track)), m_wallClock(std::move(wallClock))
{
}

SessionManager::~SessionManager()
{
    // The queued task captures this, so it must not run once the manager is gone.
    if (m_heartbeatTask) {
        m_worker.cancel(*m_heartbeatTask);
    }
}

void SessionManager::startSession(PropertyValue::Date launchTime)
{
    if (m_isSessionActive) {
        m_logger.log(Level::warning, QStringLiteral("Session already active, ignoring duplicate startSession call"));
        return;
    }
    // This has to come before the writes below, which would replace the previous session's start
    // time and heartbeat before they were read.
    checkPreviousSession();
    m_sessionAttributes.reset();
    m_sessionStartTime = launchTime;
    m_isSessionActive = true;
    // The mark of a graceful end belongs to the session it was written for; this one has not ended.
    std::optional<TrackingError> error = m_store.removeSessionState(SessionStateKey::sessionEndedGracefully);
    // After the first failure the remaining writes are skipped, but the session still runs in
    // memory and its start event is tracked.
    if (!error) {
        error = m_store.setSessionState(SessionStateKey::sessionActive, QStringLiteral("true"));
    }
    if (!error) {
        error = m_store.setSessionState(SessionStateKey::sessionStartTime, TelemetryStore::formatDate(launchTime));
    }
    if (error) {
        m_logger.log(Level::error, QStringLiteral("Failed to persist session state: ") + error->errorDescription());
    }
    m_track(std::make_shared<SessionStartEvent>(launchTime));
    m_heartbeatFailures = 0;
    m_logger.log(Level::debug, QStringLiteral("Heartbeat timer started with interval: %1s")
                                   .arg(QString::number(double(heartbeatInterval.count()), 'f', 1)));
    // The first heartbeat is written at once, so even a short run leaves an end time behind; it
    // also schedules the next one.
    writeHeartbeat();
    m_logger.log(Level::info, QStringLiteral("Session started at ") + describeTime(launchTime));
}

void SessionManager::endSession(PropertyValue::Date endTime, bool resetState)
{
    if (!m_isSessionActive) {
        m_logger.log(Level::debug, QStringLiteral("No active session to end"));
        return;
    }
    m_isSessionActive = false;
    // A heartbeat still queued would otherwise write lastHeartbeat again after resetSessionState
    // had removed it.
    stopHeartbeat();
    if (std::optional<TrackingError> error =
            m_store.setSessionState(SessionStateKey::sessionEndedGracefully, QStringLiteral("true"))) {
        m_logger.log(Level::error, QStringLiteral("Failed to persist session state: ") + error->errorDescription());
    }
    // The event takes its own copy of the attributes, so the reset at the next start does not
    // change it.
    m_track(std::make_shared<SessionEndEvent>(SessionEndEvent::duration(m_sessionStartTime, endTime), endTime, false,
                                              m_sessionAttributes.allAttributes()));
    if (resetState) {
        resetSessionState(false);
    }
    m_logger.log(Level::info, QStringLiteral("Session ended gracefully"));
}

void SessionManager::checkPreviousSession()
{
    // A failed read ends the check without an event, and startSession then carries on with the new
    // session.
    const auto failed = [this](const TrackingError& error) {
        m_logger.log(Level::error, QStringLiteral("Failed to check previous session: ") + error.errorDescription());
    };
    TelemetryStore::Result<std::optional<QString>> active = m_store.getSessionState(SessionStateKey::sessionActive);
    if (const TrackingError* error = std::get_if<TrackingError>(&active)) {
        return failed(*error);
    }
    // An absent value also compares unequal to "true", so a first run, or one after a complete
    // reset, has nothing to report.
    if (std::get<std::optional<QString>>(active) != QStringLiteral("true")) {
        return;
    }
    TelemetryStore::Result<std::optional<QString>> graceful =
        m_store.getSessionState(SessionStateKey::sessionEndedGracefully);
    if (const TrackingError* error = std::get_if<TrackingError>(&graceful)) {
        return failed(*error);
    }
    const bool endedGracefully = std::get<std::optional<QString>>(graceful) == QStringLiteral("true");

    auto heartbeat = storedTime(m_store, SessionStateKey::lastHeartbeat);
    if (const TrackingError* error = std::get_if<TrackingError>(&heartbeat)) {
        return failed(*error);
    }
    auto start = storedTime(m_store, SessionStateKey::sessionStartTime);
    if (const TrackingError* error = std::get_if<TrackingError>(&start)) {
        return failed(*error);
    }
    const std::optional<PropertyValue::Date> startTime = std::get<std::optional<PropertyValue::Date>>(start);
    // The last heartbeat is the best known end: a start at 08:00:00 and a heartbeat at 08:10:00
    // give 600000 ms. If the start has to stand in for the end, the length is zero and duration
    // yields nothing.
    std::optional<PropertyValue::Date> endTime = std::get<std::optional<PropertyValue::Date>>(heartbeat);
    if (endTime) {
        m_logger.log(Level::info,
                     QStringLiteral("Using last heartbeat time for session end: ") + describeTime(*endTime));
    } else if (startTime) {
        // A run that ended before its first heartbeat was written ended at its start as far as anyone knows; the
        // time until this launch was not part of it.
        m_logger.log(Level::warning, QStringLiteral("No heartbeat found, using start time for session end"));
        endTime = startTime;
    } else {
        m_logger.log(Level::warning, QStringLiteral("No heartbeat found, using current time for session end"));
        endTime = m_wallClock();
    }
    if (startTime) {
        m_logger.log(Level::info,
                     QStringLiteral("Using last start time for session end event: ") + describeTime(*startTime));
    } else {
        m_logger.log(
            Level::warning,
            QStringLiteral("No start time found, using last heartbeat time as start time for session end event"));
    }

    if (endedGracefully) {
        m_logger.log(Level::info,
                     QStringLiteral("Previous session ended gracefully, sending session_end for previous session"));
    } else {
        m_logger.log(Level::warning, QStringLiteral("Detected previous unexpected termination"));
    }
    // The attributes lived only in the memory of the earlier run, so this event carries none.
    m_track(std::make_shared<SessionEndEvent>(SessionEndEvent::duration(startTime, *endTime), *endTime,
                                              !endedGracefully, PropertyMap{}));
    resetSessionState(true);
}

bool SessionManager::resetSessionState(bool removeGracefulShutdownKey)
{
    // sessionActive goes first: once it is removed, checkPreviousSession returns early, even if a
    // later removal fails and leaves the other keys behind.
    for (SessionStateKey key :
         {SessionStateKey::sessionActive, SessionStateKey::sessionStartTime, SessionStateKey::lastHeartbeat}) {
        if (std::optional<TrackingError> error = m_store.removeSessionState(key)) {
            m_logger.log(Level::error, QStringLiteral("Failed to reset session state: ") + error->errorDescription());
            return false;
        }
    }
    // endSession passes false to keep the graceful mark, which then stays until the next
    // startSession removes it.
    if (removeGracefulShutdownKey) {
        m_store.removeSessionState(SessionStateKey::sessionEndedGracefully);
    }
    return true;
}

void SessionManager::writeHeartbeat()
{
    // The task that led here has been used up, so its handle is dropped. It stays empty if the
    // heartbeat is suspended below, and stopHeartbeat then has nothing to cancel.
    m_heartbeatTask.reset();
    const PropertyValue::Date now = m_wallClock();
    if (std::optional<TrackingError> error =
            m_store.setSessionState(SessionStateKey::lastHeartbeat, TelemetryStore::formatDate(now))) {
        m_logger.log(Level::error, QStringLiteral("Failed to update heartbeat: ") + error->errorDescription());
        // Only failures in a row count, as a successful write sets the counter back to zero.
        // Returning here posts no further task, which is what suspends the heartbeat.
        if (++m_heartbeatFailures >= maximumHeartbeatFailures) {
            m_logger.log(Level::warning, QStringLiteral("Suspending heartbeat after %1 consecutive failures — crash "
                                                        "detection is suspended for this session")
                                             .arg(maximumHeartbeatFailures));
            return;
        }
    } else {
        m_logger.log(Level::trace, QStringLiteral("Heartbeat updated: ") + describeTime(now));
        m_heartbeatFailures = 0;
    }
    // Each run posts the next, one interval after its own write. The worker's clock does the
    // timing, while the stored value comes from the wall clock, so that a later run can use it as
    // a date.
    m_heartbeatTask = m_worker.postAt(m_worker.clock().now() + heartbeatInterval, [this] { writeHeartbeat(); });
}

void SessionManager::stopHeartbeat()
{
    // No task is queued when the heartbeat was suspended after repeated failures.
    if (m_heartbeatTask) {
        m_worker.cancel(*m_heartbeatTask);
        m_heartbeatTask.reset();
    }
    m_logger.log(Level::debug, QStringLiteral("Heartbeat timer stopped"));
}
