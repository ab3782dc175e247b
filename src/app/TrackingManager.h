#pragma once

#include "telemetry/crash/BreadcrumbBuffer.h"

#include <QString>

#include <memory>
#include <optional>

class Clock;
class CrashReporter;
class SentryTracker;
class UserIdentity;

// The application's owner of its telemetry: the user's identity and error tracking with its crash-report client.
// Made once at launch and kept until the process ends. From its making, every line of the log becomes a breadcrumb
// of the crash-report client (held until the client starts). Main thread.
//
// Error tracking starts when the user has not switched it off and "SENTRY_DSN" and "SENTRY_ENVIRONMENT" are
// configured; without them it stays off and the log says so once. Stopping the tracker at termination leaves the
// client capturing crashes and hangs until the process ends; the user's switch, in contrast, ends all of it.
class TrackingManager final {
public:
    // dataFolder: where the identity lives; crashRecordsFolder: where crash records wait for the next start.
    TrackingManager(Clock& clock, QString dataFolder, QString crashRecordsFolder);
    ~TrackingManager();
    TrackingManager(const TrackingManager&) = delete;
    TrackingManager& operator=(const TrackingManager&) = delete;

    // $XDG_DATA_HOME/Lumidock.
    static QString defaultDataFolder();

    // Made at the first call, then the same; its user id is looked up once.
    std::shared_ptr<UserIdentity> resolveIdentity();
    const QString& distinctId() const { return m_distinctId; }
    const QString& deviceId() const { return m_deviceId; }
    const std::optional<QString>& cloudKitId() const { return m_cloudKitId; }

    // Starts error tracking unless it runs or is not configured.
    void startErrorTracking();
    // The user switched error reporting off: tracking stops, the client closes and drops what it queued, crash and
    // hang capture end and waiting crash records are removed.
    void switchOffErrorTracking();
    SentryTracker& sentryTracker() { return *m_sentryTracker; }

private:
    const QString m_dataFolder;
    QString m_distinctId;
    QString m_deviceId;
    std::optional<QString> m_cloudKitId;
    std::shared_ptr<UserIdentity> m_identity;
    BreadcrumbBuffer m_breadcrumbs;
    std::unique_ptr<CrashReporter> m_crashReporter;
    std::unique_ptr<SentryTracker> m_sentryTracker;
    int m_logObserver = -1;
    bool m_missingConfigurationLogged = false;
};
