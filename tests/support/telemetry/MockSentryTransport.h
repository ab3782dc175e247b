#pragma once

#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/crash/SentryTransportProtocol.h"
#include "tests/support/telemetry/RecordedReports.h"

// A transport that sends nothing: it logs each call behind "[MockSentry]" and records errors, breadcrumbs and the
// user. Callable from any thread; one call at a time.
class MockSentryTransport final : public SentryTransportProtocol {
public:
    struct CapturedError {
        TrackedError error;
        std::optional<ErrorContext> context;
    };

    MockSentryTransport();
    Q_DISABLE_COPY_MOVE(MockSentryTransport)

    // Logs the DSN's host only: the DSN also holds the project's key, and a log file travels with support requests.
    bool start(const SentryConfiguration& configuration) override;
    void capture(const TrackedError& error, const std::optional<ErrorContext>& context) override;
    void setUser(const QString& id) override;
    void clearUser() override;
    void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) override;
    void captureMessage(const QString& message, ErrorLevel level, const QList<TrackingAttachment>& attachments,
                        const std::optional<ErrorContext>& context) override;
    void flush(std::chrono::milliseconds timeout) override;

    QList<CapturedError> capturedErrors() const { return m_recorded.errors(); }
    QList<RecordedBreadcrumb> breadcrumbs() const { return m_recorded.breadcrumbs(); }
    std::optional<QString> currentUserId() const { return m_recorded.userId(); }
    // Forgets the errors, breadcrumbs and user.
    void reset() { m_recorded.clear(); }

private:
    const TelemetryLogger m_logger{"MockSentry"};
    RecordedReports<CapturedError> m_recorded;
};
