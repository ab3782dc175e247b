/*
 * Keeps breadcrumbs and events in two lists in the order they arrive. One mutex guards both, and
 * the readers return copies taken under it, so a test can look at them while another thread still
 * reports. The enabled flag is an atomic outside that mutex and starts out false.
 */
#pragma once

#include "telemetry/crash/Breadcrumb.h"
#include "telemetry/crash/CrashReportClient.h"
#include "telemetry/crash/SentryEvent.h"

#include <QList>
#include <QMutex>

#include <atomic>

// A crash-report client that keeps what it is handed, switched on and off by the test.
class FakeCrashReportClient final : public CrashReportClient {
public:
    bool isEnabled() const override { return m_enabled.load(); }
    void setEnabled(bool enabled) { m_enabled.store(enabled); }

    void addBreadcrumb(const Breadcrumb& breadcrumb) override
    {
        // Recorded whatever isEnabled() says, so a caller that reports without asking first shows
        // up in the list.
        QMutexLocker locker(&m_mutex);
        m_breadcrumbs.append(breadcrumb);
    }
    void captureEvent(const SentryEvent& event) override
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }

    QList<Breadcrumb> breadcrumbs() const
    {
        QMutexLocker locker(&m_mutex);
        return m_breadcrumbs;
    }
    QList<SentryEvent> events() const
    {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }

private:
    std::atomic<bool> m_enabled{false};
    mutable QMutex m_mutex;
    QList<Breadcrumb> m_breadcrumbs;
    QList<SentryEvent> m_events;
};
