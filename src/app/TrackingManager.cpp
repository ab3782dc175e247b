/*
 * Sets up crash reporting and analytics around one shared identity and leads each analytics client
 * through its life. A stopped client moves from m_ledgerix to m_ending and is kept there until its
 * callback releases it. Switch-offs still ending are counted, and a start asked for meanwhile is
 * only noted; the callback that brings the count to zero then makes it. Events go to the client in
 * m_ledgerix alone.
 */
#include "app/TrackingManager.h"

#include "foundation/config/ProgramConfiguration.h"
#include "foundation/logging/Logger.h"
#include "telemetry/core/AnalyticsTracking.h"
#include "telemetry/core/MachineIdSource.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/core/UserIdentity.h"
#include "telemetry/crash/CrashReporter.h"
#include "telemetry/crash/SentryLogHandler.h"
#include "telemetry/crash/SentryTracker.h"
#include "telemetry/crash/SentryTransport.h"
#include "telemetry/usage/ScreenViewEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

TrackingManager::TrackingManager(Clock& clock, Preferences preferences, const ProgramConfiguration& configuration,
                                 QString dataFolder, QString crashRecordsFolder, AnalyticsFactory makeAnalytics)
    : m_preferences(preferences), m_sentryDSN(configuration.sentryDSN),
      m_sentryEnvironment(configuration.sentryEnvironment), m_dataFolder(std::move(dataFolder)),
      m_launchTime(std::chrono::system_clock::now()), m_makeAnalytics(std::move(makeAnalytics)),
      m_crashReporter(std::make_unique<CrashReporter>(
          clock, QStringLiteral("lumidock@") + QCoreApplication::applicationVersion(), std::move(crashRecordsFolder)))
{
    CrashReporter& reporter = *m_crashReporter;
    // The factory refers to the reporter itself, which is declared before the tracker and so is
    // destroyed after it.
    m_sentryTracker = std::make_unique<SentryTracker>([&reporter] {
        return std::make_unique<SentryTransport>(
            reporter.client(),
            SentryTransport::Hooks{[&reporter] { reporter.captureCrashesAndHangs(); }, &CrashReporter::recordUser});
    });
    m_logHandler = SentryLogHandler::installInTelemetryLog(reporter.client(), m_breadcrumbs, QDir::homePath());
}

TrackingManager::~TrackingManager()
{
    // The process may be ending: the clients store what they hold and end without waiting on the network.
    m_ledgerix.reset();
    m_ending.clear();
    // The handler stays installed while the clients above end, and goes before the breadcrumb
    // buffer and the reporter it was given are destroyed with the other members.
    TelemetryLogger::removeHandler(m_logHandler);
}

QString TrackingManager::defaultDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Lumidock"));
}

std::shared_ptr<UserIdentity> TrackingManager::resolveIdentity()
{
    if (m_identity) {
        return m_identity;
    }
    m_identity = std::make_shared<UserIdentity>(m_dataFolder, MachineIdSource::system());
    // The accessors only return these copies and do not resolve anything: before the first call
    // here they give empty strings and no user id.
    m_distinctId = m_identity->distinctId();
    m_deviceId = m_identity->deviceId();
    if (std::optional<QString> userId = m_identity->cloudKitUserId()) {
        m_cloudKitId = std::move(userId);
    }
    return m_identity;
}

void TrackingManager::startErrorTracking()
{
    if (m_sentryTracker->isRunning()) {
        return;
    }
    // Resolved before the configuration is checked, so the ids are known even where crash
    // reporting stays off.
    const std::shared_ptr<UserIdentity> identity = resolveIdentity();
    if (!m_sentryDSN || !m_sentryEnvironment) {
        if (!m_missingConfigurationLogged) {
            m_missingConfigurationLogged = true;
            // Names one missing value: the DSN whenever it is absent, even if the environment is
            // absent too; the environment only when the DSN is set.
            public_os_log(LogCategory::Telemetry, LogLevel::Default,
                          ProgramConfiguration::caseName(m_sentryDSN ? &ProgramConfiguration::sentryEnvironment
                                                                     : &ProgramConfiguration::sentryDSN) +
                              QStringLiteral(" not set in .plist, or String was empty; crash reporting is off"));
        }
        return;
    }
    m_sentryTracker->start({*m_sentryDSN, *m_sentryEnvironment, false, 1.0F}, identity);
}

void TrackingManager::switchOffErrorTracking()
{
    m_sentryTracker->stop();
    m_crashReporter->switchOff();
}

void TrackingManager::startAnalytics()
{
    const std::shared_ptr<UserIdentity> identity = resolveIdentity();
    if (m_ledgerix && m_ledgerix->isRunning()) {
        return;
    }
    // A new client would read the store before the switched-off one has emptied it.
    if (m_switchOffsEnding > 0) {
        // A flag, not a count: several starts asked for during the wait make one client.
        m_startWhenSwitchedOff = true;
        return;
    }
    // A client that did not start is replaced.
    m_ledgerix.reset();
    if (!m_makeAnalytics) {
        return;
    }
    m_ledgerix = m_makeAnalytics(m_launchTime, identity);
    // The factory may decline; m_ledgerix then stays null and a later call asks it again.
    if (!m_ledgerix) {
        return;
    }
    if (m_cloudKitId) {
        m_ledgerix->identify(*m_cloudKitId, m_distinctId);
    }
    m_ledgerix->registerSuperProperties(appSettingsProperties());
    m_ledgerix->markReady();
}

void TrackingManager::stopAnalytics(std::function<void()> done)
{
    endAnalytics(false, std::move(done));
}

void TrackingManager::switchOffAnalytics(std::function<void()> done)
{
    // Switched off before a waiting start could run: it no longer waits.
    m_startWhenSwitchedOff = false;
    endAnalytics(true, std::move(done));
}

void TrackingManager::endAnalytics(bool switchingOff, std::function<void()> done)
{
    if (!m_ledgerix) {
        // Without a client, done runs before this returns, not from the event loop.
        if (done) {
            done();
        }
        return;
    }
    // Taken before the move empties m_ledgerix. Several clients may be ending at once, and the
    // callback finds its own by this address.
    AnalyticsTracking* client = m_ledgerix.get();
    m_ending.push_back(std::move(m_ledgerix));
    // Only switch-offs hold back a start; after a plain stop a new client may be made while the
    // old one still ends. With two switch-offs ending, the count goes 2, 1, 0 and the noted start
    // runs at 0.
    m_switchOffsEnding += switchingOff ? 1 : 0;
    auto ended = [this, client, switchingOff, done = std::move(done)] {
        std::erase_if(m_ending,
                      [client](const std::unique_ptr<AnalyticsTracking>& ending) { return ending.get() == client; });
        m_switchOffsEnding -= switchingOff ? 1 : 0;
        // The exchange clears the flag before starting, so the noted start is made once.
        if (m_switchOffsEnding == 0 && std::exchange(m_startWhenSwitchedOff, false)) {
            startAnalytics();
        }
        // Runs after the noted start, so m_ledgerix may already hold a new client here.
        if (done) {
            done();
        }
    };
    if (switchingOff) {
        client->switchOff(&m_replies, std::move(ended));
    } else {
        client->stop(&m_replies, std::move(ended));
    }
}

void TrackingManager::track(std::shared_ptr<const Trackable> event)
{
    if (m_ledgerix) {
        m_ledgerix->trackAsync(std::move(event));
    }
}

void TrackingManager::trackScreenView(const QString& screenName)
{
    track(std::make_shared<ScreenViewEvent>(screenName));
}

PropertyMap TrackingManager::appSettingsProperties() const
{
    // startAnalytics registers this map as it stands at that moment; a setting changed afterwards
    // does not alter the values already handed over.
    return {
        {QStringLiteral("app_settings_link_accessory_controls"),
         m_preferences.boolValue(DefaultsKey::linkAccessoryControls)},
        {QStringLiteral("app_settings_auto_switch_off_accessories"),
         m_preferences.boolValue(DefaultsKey::turnAllDevicesOffOnSleepOrPowerOff)},
        {QStringLiteral("app_settings_check_for_updates"),
         m_automaticallyChecksForUpdates && m_automaticallyChecksForUpdates()},
    };
}

void TrackingManager::setAutomaticUpdateChecks(std::function<bool()> automaticallyChecksForUpdates)
{
    // Needed before startAnalytics, or that client is given false for the update checks.
    m_automaticallyChecksForUpdates = std::move(automaticallyChecksForUpdates);
}
