/*
 * Keeps one boolean setting in step with the autostart entries that carry it out. A write stores
 * the wanted value, brings the launcher's entry in line if the legacy default is still set,
 * registers or removes the application's own entry, and then stores the outcome over the wanted
 * value. Two defaults steer this across runs: one marks a migration still to be done, the other
 * that the setting has been initialised. The check at launch and the delayed follow-up both go
 * through the same setter.
 */
#include "desktop/LaunchAtLogin.h"

#include "desktop/SingleInstance.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"

#include <QDir>

namespace {

constexpr auto kMigrationFollowUp = std::chrono::milliseconds(100);

} // namespace

LaunchAtLogin::LaunchAtLogin(UserDefaults& defaults, Clock& clock, AutostartEntry application, AutostartEntry launcher,
                             QObject* parent)
    : QObject(parent), m_preferences(defaults), m_clock(clock), m_application(std::move(application)),
      m_launcher(std::move(launcher))
{
}

LaunchAtLogin::~LaunchAtLogin() = default;

QString LaunchAtLogin::loginItemArgument()
{
    return QStringLiteral("--login-item");
}

AutostartEntry LaunchAtLogin::applicationEntry(const QString& programFolder)
{
    return AutostartEntry(SingleInstance::applicationIdentifier(), QStringLiteral("Lumidock"),
                          QDir(programFolder).filePath(QStringLiteral("lumidock")), {loginItemArgument()});
}

AutostartEntry LaunchAtLogin::launcherEntry(const QString& programFolder)
{
    return AutostartEntry(QStringLiteral("com.trandel.LumidockLauncher"), QStringLiteral("Lumidock Launcher"),
                          QDir(programFolder).filePath(QStringLiteral("lumidock-launcher")));
}

// Signals only a real change. A write that ends as asked emits at most once, while one that goes
// from false to true and falls back to false, as when approval is missing, emits twice.
void LaunchAtLogin::store(bool value)
{
    if (m_shouldLaunchOnLogin != value) {
        m_shouldLaunchOnLogin = value;
        emit shouldLaunchOnLoginChanged(value);
    }
}

void LaunchAtLogin::setShouldLaunchOnLogin(bool value)
{
    // Stored before the entries are touched, because syncLegacyLauncherLoginItem() reads the
    // member and would otherwise apply the old value to the launcher.
    store(value);
    const Outcome outcome = launchOnLoginDidChange(value);
    if (!outcome.error) {
        store(outcome.value);
        return;
    }
    LD_LOG(Error, UserInterface, QStringLiteral("could not change launch at login: %1").arg(*outcome.error));
    store(m_application.status() == AutostartEntry::Status::enabled);
}

void LaunchAtLogin::updateLaunchOnLoginState()
{
    if (m_preferences.boolValue(DefaultsKey::enabledLaunchOnLogin)) {
        // The entry's status decides here, not the member, which starts as false in every run.
        setShouldLaunchOnLogin(m_application.status() == AutostartEntry::Status::enabled);
        return;
    }
    // First launch with the application's own entry: launch at login is on by default.
    m_preferences.setValue(DefaultsKey::enabledLaunchOnLogin, true);
    setShouldLaunchOnLogin(true);
}

// With the legacy default set and value false, the launcher's entry is removed now and the
// follow-up turns the setting on again through the application's own entry. That second pass finds
// the legacy default cleared, so it schedules no further one.
LaunchAtLogin::Outcome LaunchAtLogin::launchOnLoginDidChange(bool value)
{
    if (syncLegacyLauncherLoginItem() && !value) {
        m_clock.singleShot(kMigrationFollowUp, this, [this] { enableLaunchOnLoginAfterMigration(); });
    }
    return applyMainAppService(value);
}

bool LaunchAtLogin::syncLegacyLauncherLoginItem()
{
    if (!m_preferences.boolValue(DefaultsKey::legacyLauncherDefaultsKey)) {
        return false;
    }
    const std::optional<QString> error =
        m_shouldLaunchOnLogin ? m_launcher.registerEntry() : m_launcher.unregisterEntry();
    if (error) {
        // The old default stays, so the next write tries again.
        LD_LOG(Error, UserInterface, QStringLiteral("could not set the launcher's login item: %1").arg(*error));
        return false;
    }
    m_preferences.setValue(DefaultsKey::legacyLauncherDefaultsKey, false);
    return true;
}

void LaunchAtLogin::enableLaunchOnLoginAfterMigration()
{
    m_preferences.setValue(DefaultsKey::enabledLaunchOnLogin, true);
    setShouldLaunchOnLogin(true);
}

// Works from the entry's present status, so enabling an enabled entry or disabling one that is not
// enabled changes nothing. When an error is returned the value beside it is ignored, and the
// setter reads the status again.
LaunchAtLogin::Outcome LaunchAtLogin::applyMainAppService(bool enable)
{
    using Status = AutostartEntry::Status;
    const Status status = m_application.status();
    if (enable) {
        switch (status) {
        case Status::enabled:
            return {true, std::nullopt};
        case Status::requiresApproval:
            LD_LOG(Error, UserInterface, QStringLiteral("app service needs to be approved in preferences"));
            return {false, std::nullopt};
        case Status::notRegistered:
        case Status::notFound:
            return {true, m_application.registerEntry()};
        }
    } else if (status == Status::enabled) {
        return {false, m_application.unregisterEntry()};
    }
    return {false, std::nullopt};
}
