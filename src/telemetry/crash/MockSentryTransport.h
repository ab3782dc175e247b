#pragma once

#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/crash/RecordedBreadcrumb.h"
#include "telemetry/crash/SentryTransportProtocol.h"

#include <QMutex>

// A transport that sends nothing: it logs each call behind "[MockSentry]" and records errors, breadcrumbs and the
// user, for tests and for runs that must not report. Callable from any thread; one call at a time.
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

    QList<CapturedError> capturedErrors() const;
    QList<RecordedBreadcrumb> breadcrumbs() const;
    std::optional<QString> currentUserId() const;
    // Forgets the errors, breadcrumbs and user.
    void reset();

private:
    const TelemetryLogger m_logger{"MockSentry"};
    mutable QMutex m_mutex;
    QList<CapturedError> m_capturedErrors;
    QList<RecordedBreadcrumb> m_breadcrumbs;
    std::optional<QString> m_currentUserId;
};
