#pragma once

#include "desktop/AutostartEntry.h"
#include "foundation/config/Preferences.h"

#include <QObject>

#include <optional>

class Clock;
class UserDefaults;

// The launch-at-login setting and its registration: the application's own autostart entry, and, for users of the
// older mechanism, the launcher's entry, which is carried over to the application's own.
//
// Users of the launcher have the old default "shouldLaunchOnLogin" set. The first write of the setting then sets
// the launcher's entry to the new value and clears the old default; when that switched the launcher off, the
// application registers itself 100 ms later. From then on ("enabledLaunchOnLogin" true) a write only writes or
// removes the application's entry, and updateLaunchOnLoginState() at launch aligns the setting with the entry the
// user may have changed in the desktop's start-up settings.
class LaunchAtLogin final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaunchAtLogin)
    Q_PROPERTY(bool shouldLaunchOnLogin READ shouldLaunchOnLogin WRITE setShouldLaunchOnLogin NOTIFY
                   shouldLaunchOnLoginChanged)

public:
    // The clock times the follow-up of a migration and outlives the object.
    LaunchAtLogin(UserDefaults& defaults, Clock& clock, AutostartEntry application, AutostartEntry launcher,
                  QObject* parent = nullptr);
    ~LaunchAtLogin() override;

    // The argument with which the desktop (or the launcher) starts the application at login, so that it opens no
    // window of its own.
    static QString loginItemArgument();
    // The application's entry and the launcher's older one, for the programs installed in the folder.
    static AutostartEntry applicationEntry(const QString& programFolder);
    static AutostartEntry launcherEntry(const QString& programFolder);

    bool shouldLaunchOnLogin() const { return m_shouldLaunchOnLogin; }
    // Stores the value, then registers or unregisters and stores the outcome. A registration that fails leaves
    // the setting at the entry's real status, so the preferences never show "on" for an entry that is not there.
    void setShouldLaunchOnLogin(bool value);

    // Run once shortly after launch.
    void updateLaunchOnLoginState();

signals:
    void shouldLaunchOnLoginChanged(bool value);

private:
    void store(bool value);
    // The value to store, or the error of a registration that failed.
    struct Outcome {
        bool value = false;
        std::optional<QString> error;
    };
    Outcome launchOnLoginDidChange(bool value);
    bool syncLegacyLauncherLoginItem();
    void enableLaunchOnLoginAfterMigration();
    Outcome applyMainAppService(bool enable);

    Preferences m_preferences;
    Clock& m_clock;
    AutostartEntry m_application;
    AutostartEntry m_launcher;
    bool m_shouldLaunchOnLogin = false;
};
