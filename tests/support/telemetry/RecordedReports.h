#pragma once

#include "tests/support/telemetry/RecordedBreadcrumb.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <optional>
#include <utility>

// What a recording tracker or transport keeps instead of reporting: the errors in the form it records them, the
// breadcrumbs and the user. Callable from any thread; one call at a time.
template <typename CapturedError> class RecordedReports final {
public:
    void addError(CapturedError error)
    {
        QMutexLocker locker(&m_mutex);
        m_errors.append(std::move(error));
    }

    void addBreadcrumb(RecordedBreadcrumb breadcrumb)
    {
        QMutexLocker locker(&m_mutex);
        m_breadcrumbs.append(std::move(breadcrumb));
    }

    // None clears the user.
    void setUser(std::optional<QString> id)
    {
        QMutexLocker locker(&m_mutex);
        m_userId = std::move(id);
    }

    QList<CapturedError> errors() const { return copied(m_errors); }
    QList<RecordedBreadcrumb> breadcrumbs() const { return copied(m_breadcrumbs); }
    std::optional<QString> userId() const { return copied(m_userId); }

    // Forgets the errors, breadcrumbs and user.
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_errors.clear();
        m_breadcrumbs.clear();
        m_userId.reset();
    }

private:
    template <typename Member> Member copied(const Member& member) const
    {
        QMutexLocker locker(&m_mutex);
        return member;
    }

    mutable QMutex m_mutex;
    QList<CapturedError> m_errors;
    QList<RecordedBreadcrumb> m_breadcrumbs;
    std::optional<QString> m_userId;
};
