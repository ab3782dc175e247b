#pragma once

#include "telemetry/core/ErrorTracking.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/crash/ErrorDeduplicator.h"
#include "telemetry/crash/SentryConfiguration.h"

#include <QList>
#include <QMutex>

#include <functional>
#include <memory>
#include <optional>

class IdentityProviding;
class SentryTransportProtocol;

// Error tracking over the crash-report client. Created → starting → started (start) → stopped (stop) → started again.
// While not started, errors and messages wait (the newest maxPending of each) and are replayed, oldest first, by the
// next start; once started, each distinct error passes once (ErrorDeduplicator) and everything goes to the transport.
// The client's user is the identity's device id, never the platform's raw machine id. A start whose client cannot
// start (an unusable DSN) leaves the tracker not running. Stopping keeps the transport:
// the client goes on capturing crashes and hangs until the process ends. Callable from any thread, one call at a
// time.
class SentryTracker final : public ErrorTracking {
public:
    static constexpr qsizetype maxPending = 100;
    using TransportFactory = std::function<std::unique_ptr<SentryTransportProtocol>()>;

    // `makeTransport` makes the transport of a start that is given none.
    explicit SentryTracker(TransportFactory makeTransport);
    ~SentryTracker() override;
    Q_DISABLE_COPY_MOVE(SentryTracker)

    void start(const SentryConfiguration& configuration, std::shared_ptr<IdentityProviding> identity,
               std::unique_ptr<SentryTransportProtocol> transport = nullptr);
    void stop();

    bool isRunning() const override;
    using ErrorTracking::track;
    void track(const TrackedError& error, const std::optional<ErrorContext>& context) override;
    // An error with extra values, at level error and without tags.
    void track(const TrackedError& error, const QVariantMap& extra);
    void setUser(const QString& id) override;
    void clearUser() override;
    void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) override;
    void captureMessage(const QString& message, ErrorLevel level, const QList<TrackingAttachment>& attachments,
                        const std::optional<ErrorContext>& context) override;
    void flush(std::chrono::milliseconds timeout) override;

    qsizetype pendingErrorCount() const;
    qsizetype pendingMessageCount() const;

private:
    struct PendingError {
        TrackedError error;
        std::optional<ErrorContext> context;
    };
    struct PendingMessage {
        QString message;
        ErrorLevel level;
        QList<TrackingAttachment> attachments;
        std::optional<ErrorContext> context;
    };

    void trackStarted(const TrackedError& error, const std::optional<ErrorContext>& context);
    void captureStarted(const PendingMessage& message);
    bool debugLogging() const;

    const TelemetryLogger m_logger{"SentryTracker"};
    const TransportFactory m_makeTransport;
    mutable QMutex m_mutex;
    std::optional<SentryConfiguration> m_configuration;
    std::shared_ptr<IdentityProviding> m_identity;
    std::unique_ptr<SentryTransportProtocol> m_transport;
    std::optional<ErrorDeduplicator> m_deduplicator;
    bool m_isStarted = false;
    QList<PendingError> m_pendingErrors;
    QList<PendingMessage> m_pendingMessages;
};
