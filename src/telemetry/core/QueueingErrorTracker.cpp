/*
 * Forwards error-tracker calls to a real tracker held in m_real, and queues errors while there is
 * none. m_mutex guards both m_real and m_pending; each method holds it just long enough to copy or
 * change them and calls the real tracker after letting go.
 */
#include "telemetry/core/QueueingErrorTracker.h"

bool QueueingErrorTracker::isRunning() const
{
    return attached() != nullptr;
}

void QueueingErrorTracker::track(const TrackedError& error, const std::optional<ErrorContext>& context)
{
    std::shared_ptr<ErrorTracking> real;
    {
        QMutexLocker locker(&m_mutex);
        real = m_real;
        if (!real) {
            // With 100 errors waiting, the next one pushes out the first, so the queue never grows
            // past the maximum.
            if (m_pending.size() >= maxPendingErrors) {
                m_pending.removeFirst();
            }
            m_pending.append({error, context});
            return;
        }
    }
    // Outside the lock: the real tracker may take its time, and other callers must not wait for it.
    real->track(error, context);
}

void QueueingErrorTracker::setUser(const QString& id)
{
    if (const std::shared_ptr<ErrorTracking> real = attached()) {
        real->setUser(id);
    }
}

void QueueingErrorTracker::clearUser()
{
    if (const std::shared_ptr<ErrorTracking> real = attached()) {
        real->clearUser();
    }
}

void QueueingErrorTracker::addBreadcrumb(const QString& message, const QString& category, ErrorLevel level)
{
    if (const std::shared_ptr<ErrorTracking> real = attached()) {
        real->addBreadcrumb(message, category, level);
    }
}

void QueueingErrorTracker::attach(std::shared_ptr<ErrorTracking> real)
{
    QList<Pending> taken;
    {
        QMutexLocker locker(&m_mutex);
        // Emptying the queue and setting m_real under one lock leaves no gap in which an error
        // could be queued after the swap and never replayed.
        taken.swap(m_pending);
        m_real = real;
    }
    for (const Pending& pending : std::as_const(taken)) {
        real->track(pending.error, pending.context);
    }
}

// A call that has already copied the pointer still finishes on the old tracker, which its copy
// keeps alive. Later errors are queued again.
void QueueingErrorTracker::reset()
{
    QMutexLocker locker(&m_mutex);
    m_pending.clear();
    m_real.reset();
}

std::shared_ptr<ErrorTracking> QueueingErrorTracker::attached() const
{
    QMutexLocker locker(&m_mutex);
    return m_real;
}
