/*
 * Checks how the launch-at-login setting, the autostart entry on disk and the older launcher's
 * entry are kept in step. The setting is stored in UserDefaults, but the entry's real status
 * decides what is shown: updateLaunchOnLoginState() reconciles the two at launch, and
 * setShouldLaunchOnLogin() writes a new choice. A legacy flag marks users who still start through
 * the launcher and is cleared once they have been carried over. Time moves only when a test
 * advances the manual clock.
 */
#include "desktop/LaunchAtLogin.h"

#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "tests/desktop/AutostartFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/timing/ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

class LaunchAtLoginTest : public AutostartFolder {
protected:
    void SetUp() override
    {
        // Has to run first: it redirects XDG_CONFIG_HOME, on which configHome() and every entry
        // path below rely.
        AutostartFolder::SetUp();
        m_defaults = std::make_unique<UserDefaults>(configHome() + QStringLiteral("/test.conf"), m_clock);
        // Both settings start out false, so a test that sets neither behaves like a first launch
        // by a user without the launcher.
        m_defaults->registerDefaults({{enabledKey(), false}, {legacyKey(), false}});
        m_application = AutostartEntry(QStringLiteral("app"), QStringLiteral("App"), makeProgram(QStringLiteral("app")),
                                       {QStringLiteral("--login-item")});
        m_launcher = AutostartEntry(QStringLiteral("launcher"), QStringLiteral("Launcher"),
                                    makeProgram(QStringLiteral("launcher")));
        // Built last, from the objects above. As the last member it is also destroyed first,
        // before the settings and the clock it was given.
        m_launchAtLogin = std::make_unique<LaunchAtLogin>(*m_defaults, m_clock, m_application, m_launcher);
    }

    static QString enabledKey() { return DefaultsKeys::name(DefaultsKey::enabledLaunchOnLogin); }
    static QString legacyKey() { return DefaultsKeys::name(DefaultsKey::legacyLauncherDefaultsKey); }

    ManualClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    // Empty placeholders until SetUp has made the programs whose paths the real entries need.
    AutostartEntry m_application{{}, {}, {}};
    AutostartEntry m_launcher{{}, {}, {}};
    std::unique_ptr<LaunchAtLogin> m_launchAtLogin;
};

TEST_F(LaunchAtLoginTest, FirstLaunchRegistersTheApplication)
{
    m_launchAtLogin->updateLaunchOnLoginState();
    EXPECT_TRUE(m_defaults->boolValue(enabledKey()));
    EXPECT_TRUE(m_launchAtLogin->shouldLaunchOnLogin());
    EXPECT_EQ(m_application.status(), AutostartEntry::Status::enabled);
    // The legacy flag is off, so the launcher must not be registered along with the application.
    EXPECT_FALSE(QFile::exists(m_launcher.path()));
}

TEST_F(LaunchAtLoginTest, SettingFollowsTheEntryBothWays)
{
    m_launchAtLogin->setShouldLaunchOnLogin(true);
    EXPECT_TRUE(QFile::exists(m_application.path()));
    m_launchAtLogin->setShouldLaunchOnLogin(false);
    EXPECT_FALSE(m_launchAtLogin->shouldLaunchOnLogin());
    EXPECT_FALSE(QFile::exists(m_application.path()));

    // The user switched the entry off in the desktop's start-up settings: the next launch shows it off.
    m_launchAtLogin->setShouldLaunchOnLogin(true);
    // The stored setting says on while the file will say off, so the result below shows that the
    // file wins.
    m_defaults->setValue(enabledKey(), true);
    QFile entry(m_application.path());
    // Appending leaves the entry's own text in place, Exec line included. Only the Hidden key
    // switches it off, as a desktop would.
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    m_launchAtLogin->updateLaunchOnLoginState();
    EXPECT_FALSE(m_launchAtLogin->shouldLaunchOnLogin());
}

TEST_F(LaunchAtLoginTest, FailedRegistrationShowsTheRealStatusAndLogsTheError)
{
    // A plain file in place of the autostart folder makes the registration fail.
    QDir().mkpath(configHome());
    QFile blocker(AutostartEntry::folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;
    QSignalSpy changes(m_launchAtLogin.get(), &LaunchAtLogin::shouldLaunchOnLoginChanged);

    m_launchAtLogin->setShouldLaunchOnLogin(true);
    EXPECT_FALSE(m_launchAtLogin->shouldLaunchOnLogin());
    // The binding saw the written value and then the real one.
    ASSERT_EQ(changes.count(), 2);
    // at(1) is the second signal and at(0) its argument: the value falls back to off after the
    // failed write.
    EXPECT_FALSE(changes.at(1).at(0).toBool());
    EXPECT_EQ(log.count(QStringLiteral("could not create the folder ") + AutostartEntry::folder()), 1);
}

TEST_F(LaunchAtLoginTest, LauncherUsersAreCarriedOverWhenTheSettingIsWrittenOff)
{
    // The state a launcher user arrives with: flag on, setting on, the launcher's entry present
    // and none for the application.
    m_defaults->setValue(legacyKey(), true);
    m_defaults->setValue(enabledKey(), true);
    ASSERT_EQ(m_launcher.registerEntry(), std::nullopt);

    QSignalSpy changes(m_launchAtLogin.get(), &LaunchAtLogin::shouldLaunchOnLoginChanged);
    // No entry of the application's own: the launch step writes the setting off, which switches the launcher off.
    m_launchAtLogin->updateLaunchOnLoginState();
    EXPECT_FALSE(QFile::exists(m_launcher.path()));
    EXPECT_FALSE(m_defaults->boolValue(legacyKey()));
    EXPECT_FALSE(m_launchAtLogin->shouldLaunchOnLogin());

    // A moment later the application registers itself in the launcher's place.
    const qsizetype changesBefore = changes.count();
    // The application's registration waits on the clock, so it cannot happen before this line. The
    // signal count is compared with the one taken just before, because the launch step may already
    // have emitted some.
    m_clock.advance(std::chrono::milliseconds(100));
    ASSERT_GT(changes.count(), changesBefore);
    EXPECT_TRUE(m_launchAtLogin->shouldLaunchOnLogin());
    EXPECT_EQ(m_application.status(), AutostartEntry::Status::enabled);
}

TEST_F(LaunchAtLoginTest, LauncherUsersWritingOnKeepTheLauncherOnOnce)
{
    // With the flag set, the first write of "on" registers both entries and clears the flag. The
    // later write of "off" then removes only the application's entry.
    m_defaults->setValue(legacyKey(), true);
    m_launchAtLogin->setShouldLaunchOnLogin(true);
    EXPECT_EQ(m_launcher.status(), AutostartEntry::Status::enabled);
    EXPECT_EQ(m_application.status(), AutostartEntry::Status::enabled);
    EXPECT_FALSE(m_defaults->boolValue(legacyKey()));
    EXPECT_TRUE(m_launchAtLogin->shouldLaunchOnLogin());

    // Carried over: later writes leave the launcher's entry alone.
    m_launchAtLogin->setShouldLaunchOnLogin(false);
    EXPECT_EQ(m_launcher.status(), AutostartEntry::Status::enabled);
    EXPECT_FALSE(QFile::exists(m_application.path()));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
