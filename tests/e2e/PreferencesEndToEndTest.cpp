// The preferences driven as a screen-reader user drives them: opened from the status item's menu, and launch at
// login switched off and on again, checked at the autostart entry in the program's own XDG config folder.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until a setting switched in the preferences has reached its file.
constexpr auto preferencesSettleLimit = 10s;

const QString preferencesWindowName = QStringLiteral("Preferences");

class PreferencesEndToEndTest : public DesktopEndToEndTest {
protected:
    // The program's entry in the desktop's autostart folder, which the program's own XDG config folder holds.
    QString autostartEntryPath() const
    {
        return QDir(m_program->process().homePath())
            .filePath(QStringLiteral("config/autostart/com.trandel.AccessoryLumidock.desktop"));
    }

    // Closes the preferences as a person does: the focus in them, then the window manager's Alt+F4.
    ::testing::AssertionResult closePreferences(const AccessibleObject& control) const
    {
        if (!control.grabFocus() || !m_program->waitForFocus({std::nullopt, control.name()})) {
            return ::testing::AssertionFailure() << "the focus did not go to " << control.describe().toStdString();
        }
        if (!m_program->closeActiveWindow({AccessibleRole::Frame, preferencesWindowName})) {
            return ::testing::AssertionFailure() << m_program->errorString().toStdString();
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(PreferencesEndToEndTest, LaunchAtLoginSwitchesTheAutostartEntry)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // The first start registers the program to open at login.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(autostartEntryPath()); }, preferencesSettleLimit))
        << m_program->output().toStdString();

    ASSERT_TRUE(m_program->openPreferences()) << m_program->errorString().toStdString();
    const std::optional<AccessibleObject> launchAtLogin =
        m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Open Lumidock at login")});
    ASSERT_TRUE(launchAtLogin);
    EXPECT_TRUE(launchAtLogin->hasState(AccessibleState::Checked));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(launchAtLogin->doAction(QStringLiteral("Toggle")));
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(autostartEntryPath()) == on; }, preferencesSettleLimit));
        EXPECT_EQ(launchAtLogin->hasState(AccessibleState::Checked), on);
    }
    EXPECT_TRUE(closePreferences(*launchAtLogin));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PreferencesEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
