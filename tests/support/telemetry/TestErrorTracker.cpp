/*
 * Records errors for a test to query: track stamps each one from the injected clock and hands it
 * to the shared recorder, and the queries below work on copies of its list. The running flag is a
 * separate atomic that does not gate recording, so errors tracked while stopped are kept too.
 */
#include "tests/support/telemetry/TestErrorTracker.h"

TestErrorTracker::TestErrorTracker(std::function<Clock::time_point()> now) : m_now(std::move(now)) {}

bool TestErrorTracker::isRunning() const
{
    return m_isRunning;
}

void TestErrorTracker::track(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    m_recorded.addError({error, context, m_now()});
}

void TestErrorTracker::setUser(const QString& id)
{
    m_recorded.setUser(id);
}

void TestErrorTracker::clearUser()
{
    m_recorded.setUser(std::nullopt);
}

void TestErrorTracker::addBreadcrumb(const QString& message, const QString& category, ErrorLevel level)
{
    m_recorded.addBreadcrumb({message, category, level});
}

void TestErrorTracker::setRunning(bool running)
{
    m_isRunning = running;
}

void TestErrorTracker::reset()
{
    // Recorder and flag are reset in two steps, so another thread may briefly see an empty
    // recorder with the old flag.
    m_recorded.clear();
    m_isRunning = true;
}

QList<TestErrorTracker::CapturedError> TestErrorTracker::errors(const QString& typeName) const
{
    QList<CapturedError> matching;
    for (const CapturedError& captured : m_recorded.errors()) {
        if (captured.error.typeName == typeName) {
            matching.append(captured);
        }
    }
    return matching;
}

qsizetype TestErrorTracker::errorCount() const
{
    return m_recorded.errors().size();
}

std::optional<TestErrorTracker::CapturedError> TestErrorTracker::lastError() const
{
    const QList<CapturedError> captured = m_recorded.errors();
    if (captured.isEmpty()) {
        return std::nullopt;
    }
    return captured.last();
}
