#pragma once

#include "foundation/config/Preferences.h"
#include "telemetry/core/PropertyValue.h"
#include "telemetry/crash/BreadcrumbBuffer.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsTracking;
class Clock;
class CrashReporter;
class IdentityProviding;
struct ProgramConfiguration;
class SentryTracker;
class Trackable;
class UserIdentity;

// The application's owner of its telemetry: the user's identity and error tracking with its crash-report client.
// Made once at launch and kept until the process ends. From its making, the records of the telemetry modules' own log
// become breadcrumbs of the crash-report client (held until the client starts); nothing else the program logs
// reaches it. Main thread.
//
// Error tracking starts when the user has not switched it off and "SENTRY_DSN" and "SENTRY_ENVIRONMENT" are
// configured; without them it stays off and the log says so once. Stopping the tracker at termination leaves the
// client capturing crashes and hangs until the process ends; the user's switch, in contrast, ends all of it.
//
// Analytics: no client, then a started client (startAnalytics()), then no client again (stopAnalytics() or the user's
// switchOffAnalytics()); every start after a stop makes a new client with the same launch time, and what the last one
// stored on disk waits in the store for it (after a switch-off nothing does). Events handed over while no client exists
// are dropped without a word.
class TrackingManager final {
public:
    // Makes an analytics client for this run, started with the application's launch time and the identity; nothing
    // when analytics is not configured (then the manager runs without analytics). Releasing a client that was not
    // stopped stops it without waiting on the network: it drains what it holds, ends its session and syncs its store.
    using AnalyticsFactory = std::function<std::unique_ptr<AnalyticsTracking>(
        std::chrono::system_clock::time_point launchTime, std::shared_ptr<IdentityProviding> identity)>;

    // dataFolder: where the identity lives; crashRecordsFolder: where crash records wait for the next start;
    // preferences: the settings reported with every event; configuration: the crash-report endpoint.
    TrackingManager(Clock& clock, Preferences preferences, const ProgramConfiguration& configuration,
                    QString dataFolder, QString crashRecordsFolder, AnalyticsFactory makeAnalytics);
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

    // Resolves the identity, then, unless a started client exists, makes one, links the user id to the distinct id
    // (when a user id is known), registers the settings as super properties and marks the client ready. While a
    // switched-off client still ends, the start waits for it, so nothing recorded before the switch-off goes out.
    void startAnalytics();
    // Stops the client, which ends its session and delivers what it can within its bound, then releases it; `done`
    // runs once that is over (at once without a client). From then on events are dropped.
    void stopAnalytics(std::function<void()> done = {});
    // The user's opt-out: as stopAnalytics(), but the client sends nothing more and drops what waits for sending.
    void switchOffAnalytics(std::function<void()> done = {});
    // The running client, if any.
    AnalyticsTracking* ledgerix() const { return m_ledgerix.get(); }
    std::chrono::system_clock::time_point launchTime() const { return m_launchTime; }

    // Hand the event to the client; dropped without one.
    void track(std::shared_ptr<const Trackable> event);
    void trackScreenView(const QString& screenName);

    // "app_settings_link_accessory_controls", "app_settings_auto_switch_off_accessories" and
    // "app_settings_check_for_updates", read afresh at every call.
    PropertyMap appSettingsProperties() const;
    // Where the application updater says whether it checks for updates by itself; without one, it reads false.
    void setAutomaticUpdateChecks(std::function<bool()> automaticallyChecksForUpdates);

private:
    void endAnalytics(bool switchingOff, std::function<void()> done);

    // The thread on which ending clients answer; gone with the manager, so a late answer reaches nobody.
    QObject m_replies;
    const Preferences m_preferences;
    const std::optional<QString> m_sentryDSN;
    const std::optional<QString> m_sentryEnvironment;
    const QString m_dataFolder;
    const std::chrono::system_clock::time_point m_launchTime;
    const AnalyticsFactory m_makeAnalytics;
    std::function<bool()> m_automaticallyChecksForUpdates;
    QString m_distinctId;
    QString m_deviceId;
    std::optional<QString> m_cloudKitId;
    std::shared_ptr<UserIdentity> m_identity;
    BreadcrumbBuffer m_breadcrumbs;
    std::unique_ptr<CrashReporter> m_crashReporter;
    std::unique_ptr<SentryTracker> m_sentryTracker;
    std::unique_ptr<AnalyticsTracking> m_ledgerix;
    // Stopped clients until they have ended.
    std::vector<std::unique_ptr<AnalyticsTracking>> m_ending;
    int m_switchOffsEnding = 0;
    bool m_startWhenSwitchedOff = false;
    int m_logHandler = 0;
    bool m_missingConfigurationLogged = false;
};
