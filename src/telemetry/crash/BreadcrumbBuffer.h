#pragma once

#include "telemetry/crash/Breadcrumb.h"

#include <QList>
#include <QMutex>

class CrashReportClient;

// Holds the breadcrumbs logged before the crash-report client starts, so that the first reports still tell what led
// up to them. Collecting until the one and only flush hands the held breadcrumbs to the client, oldest first; from
// then on it accepts nothing. Callable from any thread: log records arrive on whatever thread logs.
class BreadcrumbBuffer final {
public:
    static constexpr qsizetype maxBufferSize = 100;

    BreadcrumbBuffer();
    Q_DISABLE_COPY_MOVE(BreadcrumbBuffer)

    // Keeps the breadcrumb while collecting and fewer than maxBufferSize are held; drops it otherwise.
    void add(Breadcrumb breadcrumb);
    // The first call hands everything held to the client; later calls do nothing.
    void flush(CrashReportClient& client);

private:
    QMutex m_lock;
    QList<Breadcrumb> m_breadcrumbs;
    bool m_hasFlushed = false;
};
