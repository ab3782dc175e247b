#pragma once

#include "telemetry/crash/SentryTransportProtocol.h"

#include <functional>

class SentryClient;

// Hands the tracker's reports to the crash-report client; all state (the started client, its user, its breadcrumbs)
// lives in the client. A context's level becomes the report's level, its tags and extras the report's.
class SentryTransport final : public SentryTransportProtocol {
public:
    // What the program does beside the client.
    struct Hooks {
        // Runs once the client has started: it installs the crash and application-hang capture.
        std::function<void()> afterStart;
        // Told every change of the user, which the crash records of this run keep.
        std::function<void(const std::optional<QString>&)> userChanged;
    };

    explicit SentryTransport(SentryClient& client, Hooks hooks = {});

    bool start(const SentryConfiguration& configuration) override;
    void capture(const TrackedError& error, const std::optional<ErrorContext>& context) override;
    void setUser(const QString& id) override;
    void clearUser() override;
    void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) override;
    void captureMessage(const QString& message, ErrorLevel level, const QList<TrackingAttachment>& attachments,
                        const std::optional<ErrorContext>& context) override;
    void flush(std::chrono::milliseconds timeout) override;

private:
    SentryClient& m_client;
    const Hooks m_hooks;
};
