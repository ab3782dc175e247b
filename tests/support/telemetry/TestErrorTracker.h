#pragma once

#include "telemetry/core/ErrorTracking.h"
#include "tests/support/telemetry/RecordedReports.h"

#include <atomic>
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
    QList<CapturedError> capturedErrors() const { return m_recorded.errors(); }
    QList<RecordedBreadcrumb> capturedBreadcrumbs() const { return m_recorded.breadcrumbs(); }
    std::optional<QString> currentUserId() const { return m_recorded.userId(); }
    // The recorded errors of one type, by the type's name, in recording order.
    QList<CapturedError> errors(const QString& typeName) const;
    qsizetype errorCount() const;
    std::optional<CapturedError> lastError() const;

private:
    const std::function<Clock::time_point()> m_now;
    RecordedReports<CapturedError> m_recorded;
    std::atomic<bool> m_isRunning = true;
};
