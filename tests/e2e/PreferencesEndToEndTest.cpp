// The preferences driven as a screen-reader user drives them: opened from the status item's menu, launch at login
// switched off and on again, checked at the autostart entry in the program's own XDG config folder, a light hidden
// in an earlier run brought back to the list, and an update check asked for with the light services switched off.

#include "foundation/json/JsonCoding.h"
#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/updatefeed/FakeUpdateFeed.h"

#include <QDir>
#include <QElapsedTimer>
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
    static int lastRequestNumber(const SimulatedLight& light)
    {
        return light.requests().isEmpty() ? 0 : light.requests().constLast().number;
    }

    // The number of the light's last request once no other came for a while (or, when it never goes quiet, when the
    // wait ends).
    static int quietRequestNumber(const SimulatedLight& light)
    {
        int last = lastRequestNumber(light);
        QElapsedTimer unchanged;
        unchanged.start();
        waitUntil(
            [&] {
                if (const int now = lastRequestNumber(light); now != last) {
                    last = now;
                    unchanged.restart();
                }
                return std::chrono::milliseconds(unchanged.elapsed()) >= EndToEndTimes::quietTime;
            },
            EndToEndTimes::programTimeout);
        return last;
    }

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

TEST_P(PreferencesEndToEndTest, ResetHiddenLightsBringsAHiddenLightBack)
{
    const QString name = QStringLiteral("Hidden Lamp");
    const QString power = QStringLiteral("Power of %1").arg(name);
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), name));
    const QString serialNumber =
        JsonCoding::toQString(simulated(0).state(LightDocument::AccessoryInfo).value("serialNumber", std::string()));
    // Hidden in an earlier run: the program knows the light by its serial number, which it learns from the light.
    ASSERT_NO_FATAL_FAILURE(startProgram({{QStringLiteral("HiddenDeviceIdentifiers"), QStringList{serialNumber}}}));
    ASSERT_TRUE(
        waitUntil([&] { return !simulated(0).requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).isEmpty(); },
                  EndToEndTimes::programTimeout))
        << m_program->output().toStdString();
    // A hidden light is not asked for its values: once it is read, it goes quiet.
    const int quiet = quietRequestNumber(simulated(0));
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    EXPECT_FALSE(m_program->find({AccessibleRole::CheckBox, power}));

    ASSERT_TRUE(m_program->openPreferences()) << m_program->errorString().toStdString();
    const std::optional<AccessibleObject> reset =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Reset Hidden Lights")});
    ASSERT_TRUE(reset);
    // The button's action clicks it a moment later, as a pressed key would: the light is back once the program asks
    // it again, and only then may the preferences close.
    ASSERT_TRUE(reset->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil([&] { return lastRequestNumber(simulated(0)) > quiet; }, EndToEndTimes::programTimeout))
        << "the program did not ask the light again";
    ASSERT_TRUE(closePreferences(*reset));
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    EXPECT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, power}))
        << "the light stayed hidden; the program wrote:\n"
        << m_program->output().toStdString();
}

// The update check needs none of the light services: with them switched off in the menu, "Check Now" still asks the
// feed, and the user hears that there is nothing newer.
TEST_P(PreferencesEndToEndTest, CheckNowAsksTheFeedWithTheLightServicesOff)
{
    FakeUpdateFeed feed;
    feed.setReleases({{QStringLiteral("1"), QStringLiteral("0.0.1"), QStringLiteral("https://example.org/0.0.1")}});
    ASSERT_NO_FATAL_FAILURE(prepareProgram());
    m_program->process().setEnvironmentValue(QStringLiteral("UPDATE_FEED_URL"), feed.url().toString());
    ASSERT_TRUE(m_program->start({{QStringLiteral("automaticallyChecksForUpdates"), false}}))
        << m_program->errorString().toStdString();

    ASSERT_TRUE(m_program->openStatusMenu()) << m_program->errorString().toStdString();
    ASSERT_TRUE(m_program->chooseMenuItem(QStringLiteral("Find and Control Lights")))
        << m_program->errorString().toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return m_program->process().logText().contains(QStringLiteral("will stop device manager")); },
                  EndToEndTimes::programTimeout))
        << "the light services did not stop; the program wrote:\n"
        << m_program->output().toStdString();

    ASSERT_TRUE(m_program->openPreferences()) << m_program->errorString().toStdString();
    const std::optional<AccessibleObject> checkNow =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Check Now")});
    ASSERT_TRUE(checkNow);
    ASSERT_TRUE(checkNow->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil([&] { return feed.requestCount() == 1; }, EndToEndTimes::programTimeout))
        << "the feed was not asked; the program wrote:\n"
        << m_program->output().toStdString();
    const std::optional<AccessibleObject> alert = m_program->waitFor({AccessibleRole::Alert, std::nullopt});
    ASSERT_TRUE(alert) << "no outcome shown; the program wrote:\n" << m_program->output().toStdString();
    EXPECT_TRUE(AccessibilityClient::findBelow(*alert, {std::nullopt, QStringLiteral("You\u2019re up to date!")}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PreferencesEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
