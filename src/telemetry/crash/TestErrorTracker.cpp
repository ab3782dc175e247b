/*
 * Keeps what it is told in memory so that it can be read back later. Recording calls append to
 * lists or replace the user, and the getters return copies taken under the same mutex, so a result
 * does not change when more is recorded. The running flag is only reported: errors and breadcrumbs
 * are recorded whatever its value.
 */
#include "telemetry/crash/TestErrorTracker.h"

TestErrorTracker::TestErrorTracker(std::function<Clock::time_point()> now) : m_now(std::move(now)) {}

bool TestErrorTracker::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_isRunning;
}

void TestErrorTracker::track(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    // The clock is asked before locking, so a supplied function that calls back into this tracker
    // does not deadlock. With several threads, list order can therefore differ from timestamp
    // order.
    const Clock::time_point now = m_now();
    QMutexLocker locker(&m_mutex);
    m_capturedErrors.append({error, context, now});
}

void TestErrorTracker::setUser(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    m_currentUserId = id;
}

void TestErrorTracker::clearUser()
{
    QMutexLocker locker(&m_mutex);
    m_currentUserId.reset();
}

void TestErrorTracker::addBreadcrumb(const QString& message, const QString& category, ErrorLevel level)
{
    QMutexLocker locker(&m_mutex);
    m_capturedBreadcrumbs.append({message, category, level});
}

void TestErrorTracker::setRunning(bool running)
{
    QMutexLocker locker(&m_mutex);
    m_isRunning = running;
}

// One lock covers all four fields, so no reader sees a half-cleared tracker. The supplied clock
// stays.
void TestErrorTracker::reset()
{
    QMutexLocker locker(&m_mutex);
    m_capturedErrors.clear();
    m_capturedBreadcrumbs.clear();
    m_currentUserId.reset();
    m_isRunning = true;
}

QList<TestErrorTracker::CapturedError> TestErrorTracker::capturedErrors() const
{
    QMutexLocker locker(&m_mutex);
    return m_capturedErrors;
}

QList<RecordedBreadcrumb> TestErrorTracker::capturedBreadcrumbs() const
{
    QMutexLocker locker(&m_mutex);
    return m_capturedBreadcrumbs;
}

std::optional<QString> TestErrorTracker::currentUserId() const
{
    QMutexLocker locker(&m_mutex);
    return m_currentUserId;
}

QList<TestErrorTracker::CapturedError> TestErrorTracker::errors(const QString& typeName) const
{
    // Reads the list directly: calling capturedErrors() here would lock the non-recursive mutex
    // twice.
    QMutexLocker locker(&m_mutex);
    QList<CapturedError> matching;
    for (const CapturedError& captured : m_capturedErrors) {
        if (captured.error.typeName == typeName) {
            matching.append(captured);
        }
    }
    return matching;
}

qsizetype TestErrorTracker::errorCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_capturedErrors.size();
}

std::optional<TestErrorTracker::CapturedError> TestErrorTracker::lastError() const
{
    QMutexLocker locker(&m_mutex);
    // last() must not be called on an empty list.
    if (m_capturedErrors.isEmpty()) {
        return std::nullopt;
    }
    return m_capturedErrors.last();
}
