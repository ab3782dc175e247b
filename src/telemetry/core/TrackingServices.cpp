/*
 * Publishes three shared services under m_lock and switches error reports between a queue and the
 * configured tracker. Writers take m_handOver first and hold it through both steps, changing the
 * pointers and then telling the pending tracker; readers take only m_lock and leave with their own
 * shared_ptr, which keeps a service alive past a later reset().
 */
#include "telemetry/core/TrackingServices.h"

#include "telemetry/core/AnalyticsTracking.h"
#include "telemetry/core/IdentityProviding.h"

void TrackingServices::configure(std::shared_ptr<AnalyticsTracking> analytics,
                                 std::shared_ptr<ErrorTracking> errorTracking,
                                 std::shared_ptr<IdentityProviding> identity)
{
    QMutexLocker handOver(&m_handOver);
    {
        QMutexLocker locker(&m_lock);
        m_analytics = std::move(analytics);
        // Copied, not moved, because attach() below still needs the pointer.
        m_errorTracking = errorTracking;
        m_identity = std::move(identity);
        m_isConfigured = true;
    }
    // Outside m_lock: the replay may take its time, and readers must not wait for it.
    m_pendingErrorTracker->attach(std::move(errorTracking));
}

void TrackingServices::reset()
{
    QMutexLocker handOver(&m_handOver);
    {
        QMutexLocker locker(&m_lock);
        m_analytics.reset();
        m_errorTracking.reset();
        m_identity.reset();
        m_isConfigured = false;
    }
    m_pendingErrorTracker->reset();
}

bool TrackingServices::isConfigured() const
{
    QMutexLocker locker(&m_lock);
    return m_isConfigured;
}

std::shared_ptr<AnalyticsTracking> TrackingServices::analytics() const
{
    QMutexLocker locker(&m_lock);
    // Tests the pointer, not m_isConfigured, so a null passed to configure() ends the program here
    // too.
    if (!m_analytics) {
        qFatal("TrackingServices.analytics accessed before configure() was called");
    }
    return m_analytics;
}

std::shared_ptr<IdentityProviding> TrackingServices::identity() const
{
    QMutexLocker locker(&m_lock);
    if (!m_identity) {
        qFatal("TrackingServices.identity accessed before configure() was called");
    }
    return m_identity;
}

std::shared_ptr<ErrorTracking> TrackingServices::errorTracking() const
{
    QMutexLocker locker(&m_lock);
    // A null tracker passed to configure() also leaves callers with the queueing one.
    if (m_errorTracking) {
        return m_errorTracking;
    }
    return m_pendingErrorTracker;
}
