#include "telemetry/crash/BreadcrumbBuffer.h"

#include "telemetry/crash/CrashReportClient.h"

BreadcrumbBuffer::BreadcrumbBuffer()
{
    // Allocated once up front, so that adding under the lock never grows the list.
    m_breadcrumbs.reserve(maxBufferSize);
}

void BreadcrumbBuffer::add(Breadcrumb breadcrumb)
{
    QMutexLocker locker(&m_lock);
    if (!m_hasFlushed && m_breadcrumbs.size() < maxBufferSize) {
        m_breadcrumbs.append(std::move(breadcrumb));
    }
}

void BreadcrumbBuffer::flush(CrashReportClient& client)
{
    QList<Breadcrumb> taken;
    {
        // Checking, taking and marking in one section makes exactly one caller the flusher.
        QMutexLocker locker(&m_lock);
        if (m_hasFlushed) {
            return;
        }
        m_hasFlushed = true;
        taken.swap(m_breadcrumbs);
    }
    // Outside the lock: the client may log, and a log record comes back here.
    for (const Breadcrumb& breadcrumb : std::as_const(taken)) {
        client.addBreadcrumb(breadcrumb);
    }
}
