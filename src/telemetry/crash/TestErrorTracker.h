#pragma once

#include "telemetry/core/ErrorTracking.h"
#include "telemetry/crash/RecordedBreadcrumb.h"

#include <QMutex>

#include <functional>

// An error tracker that records errors, breadcrumbs and the user instead of reporting them. Messages and flushes keep
// the interface's defaults and are not recorded. Callable from any thread; one call at a time.
class TestErrorTracker final : public ErrorTracking {
public:
    using Clock = std::chrono::system_clock;

    struct CapturedError {
        TrackedError error;
        std::optional<ErrorContext> context;
        // When it was recorded.
        Clock::time_point timestamp;
    };

    // `now` stamps each recorded error.
    explicit TestErrorTracker(std::function<Clock::time_point()> now = &Clock::now);
    Q_DISABLE_COPY_MOVE(TestErrorTracker)

    bool isRunning() const override;
    using ErrorTracking::track;
    void track(const TrackedError& error, const std::optional<ErrorContext>& context) override;
    void setUser(const QString& id) override;
    void clearUser() override;
    void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) override;

    void setRunning(bool running);
    // Back to the state of a new tracker.
    void reset();
    QList<CapturedError> capturedErrors() const;
    QList<RecordedBreadcrumb> capturedBreadcrumbs() const;
    std::optional<QString> currentUserId() const;
    // The recorded errors of one type, by the type's name, in recording order.
    QList<CapturedError> errors(const QString& typeName) const;
    qsizetype errorCount() const;
    std::optional<CapturedError> lastError() const;

private:
    const std::function<Clock::time_point()> m_now;
    mutable QMutex m_mutex;
    QList<CapturedError> m_capturedErrors;
    QList<RecordedBreadcrumb> m_capturedBreadcrumbs;
    std::optional<QString> m_currentUserId;
    bool m_isRunning = true;
};
