/*
 * Checks the preferences pane and its window against real settings, devices and services set up by
 * the device rig. Most tests build a PreferencesServices, show a pane made from it, work its
 * controls and then read the setting or service behind them, or go the other way and change the
 * setting first. The pane observes its settings only while it is shown, so tests count its
 * bindings around hiding and closing. The last tests use the whole window, for focus, closing keys
 * and what a screen reader is told.
 */
#include "ui/preferences/PreferencesWindow.h"
#include "ui/preferences/PreferencesViewController.h"

#include "desktop/LaunchAtLogin.h"
#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/CloseKeys.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/support/updatefeed/FakeUpdateFeed.h"
#include "ui/kit/AccessibleWindow.h"
#include "ui/presentation/DeletionConfirmations.h"
#include "updates/SoftwareUpdater.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

class PreferencesWindowTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        // Done before a test makes a pane, so that preferences no test has set read as their
        // registered defaults.
        m_rig.services().defaults.registerTable();
    }

    void TearDown() override
    {
        // The pane was given the rig's services and device manager, so it has to go before the
        // base class takes the rig down.
        m_pane.reset();
        DeviceManagerFixture::TearDown();
    }

    // The updater and launch at login are left null, which hides their controls. A test that needs
    // one sets the field on the returned value before it shows the pane. The info map is what the
    // version text and the legal notice are read from.
    PreferencesServices preferencesServices(QVariantMap info = {})
    {
        return {testInterfaceServices(m_rig.services(), m_rig.manager(), m_alerts, m_helpLinks.links()),
                nullptr,
                nullptr,
                std::move(info),
                {}};
    }

    // A pane on screen, as its window shows it.
    PreferencesViewController& showPane(PreferencesServices services)
    {
        // The new pane is built before the old one is destroyed, so for a moment both exist. A
        // reference returned by an earlier call is dangling after this one.
        m_pane = std::make_unique<PreferencesViewController>(std::move(services));
        m_pane->show();
        return *m_pane;
    }

    void setPreference(DefaultsKey key, const QVariant& value)
    {
        m_rig.services().defaults.preferences().setValue(key, value);
    }
    bool preference(DefaultsKey key) { return m_rig.services().defaults.preferences().boolValue(key); }

    static int bindingCount(const PreferencesViewController& pane)
    {
        // Finds the bindings by object name, at any depth below the pane. The count depends on the
        // pane naming its binding exactly like this; under another name the tests would read 0.
        return static_cast<int>(pane.findChildren<QObject*>(QStringLiteral("linkAccessoryBinding")).size());
    }

    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    std::unique_ptr<PreferencesViewController> m_pane;
};

// The description of the current choice shows, the other hides, and they swap at once while the pane is shown,
// whether the setting changes through the check box or elsewhere.
TEST_F(PreferencesWindowTest, DescriptionRowsSwapWithLinkedControlsWhileShown)
{
    // Set before the pane exists, so the first checks cover the state it opens with and not a
    // later change.
    setPreference(DefaultsKey::linkAccessoryControls, true);
    PreferencesViewController& pane = showPane(preferencesServices());
    EXPECT_TRUE(pane.linkAccessoryDescriptionRow1()->isVisible());
    EXPECT_FALSE(pane.linkAccessoryDescriptionRow2()->isVisible());
    EXPECT_TRUE(pane.linkAccessoryControlsCheckBox()->isChecked());

    // Written straight to the settings, as another part of the program would do. The pane has to
    // follow before this returns, because no events are run before the checks.
    setPreference(DefaultsKey::linkAccessoryControls, false);
    EXPECT_FALSE(pane.linkAccessoryDescriptionRow1()->isVisible());
    EXPECT_TRUE(pane.linkAccessoryDescriptionRow2()->isVisible());
    EXPECT_FALSE(pane.linkAccessoryControlsCheckBox()->isChecked());

    // The opposite direction: the check box writes the setting, and the rows follow from that.
    pane.linkAccessoryControlsCheckBox()->toggle();
    EXPECT_TRUE(preference(DefaultsKey::linkAccessoryControls));
    EXPECT_TRUE(pane.linkAccessoryDescriptionRow1()->isVisible());
    EXPECT_FALSE(pane.linkAccessoryDescriptionRow2()->isVisible());

    // They name the key that works on Linux desktops, whose window managers take Alt-clicks and Alt-drags.
    for (const QLabel* row : {pane.linkAccessoryDescriptionRow1(), pane.linkAccessoryDescriptionRow2()}) {
        EXPECT_TRUE(row->text().contains(QStringLiteral("Hold Ctrl while changing a light")))
            << row->text().toStdString();
    }
}

// The binding lives while the pane is shown: none while hidden, exactly one after every appearance, and what
// changed meanwhile shows at once.
TEST_F(PreferencesWindowTest, ReopeningBindsOnce)
{
    setPreference(DefaultsKey::linkAccessoryControls, true);
    PreferencesViewController& pane = showPane(preferencesServices());
    // The setting starts as true, so each step reverses it while the pane is hidden. The pane can
    // only learn of the change when it is shown again. Repeating this would also reveal bindings
    // piling up, as the count would go to 2 and 3.
    for (const bool linked : {false, true, false}) {
        pane.hide();
        EXPECT_EQ(bindingCount(pane), 0);
        setPreference(DefaultsKey::linkAccessoryControls, linked);
        pane.show();
        EXPECT_EQ(bindingCount(pane), 1);
        EXPECT_EQ(pane.linkAccessoryDescriptionRow1()->isVisible(), linked);
        EXPECT_EQ(pane.linkAccessoryDescriptionRow2()->isVisible(), !linked);
    }
}

TEST_F(PreferencesWindowTest, VersionTextAndLegalNoticeComeFromTheProgramsInformation)
{
    struct InfoCase {
        QVariantMap info;
        const char* version;
        const char* notice;
    };
    const QString shortKey = QStringLiteral("CFBundleShortVersionString");
    const QString buildKey = QStringLiteral("CFBundleVersion");
    const QString noticeKey = QStringLiteral("NSHumanReadableCopyright");
    // Without a build number the whole version falls back to 1.0 (0), even though 3.2 is given. A
    // value of the wrong type is replaced alone: the number 3 becomes 1.0 while build 512 stays. A
    // notice that is missing or not a string shows as empty text.
    const std::vector<InfoCase> cases = {
        {{{shortKey, QStringLiteral("3.2")}, {buildKey, QStringLiteral("512")}, {noticeKey, QStringLiteral("© Us")}},
         "Velbrin Lumidock 3.2 (512)",
         "© Us"},
        {{{shortKey, QStringLiteral("3.2")}}, "Velbrin Lumidock 1.0 (0)", ""},
        {{{shortKey, 3}, {buildKey, QStringLiteral("512")}, {noticeKey, 1999}}, "Velbrin Lumidock 1.0 (512)", ""},
    };
    for (const InfoCase& c : cases) {
        PreferencesViewController& pane = showPane(preferencesServices(c.info));
        EXPECT_EQ(pane.appVersion(), QString::fromUtf8(c.version));
        EXPECT_EQ(pane.versionTextField()->text(), QString::fromUtf8(c.version));
        // The notice holds a character outside ASCII, so the expected text is read as UTF-8.
        EXPECT_EQ(pane.copyrightTextField()->text(), QString::fromUtf8(c.notice));
    }
}

// "Reset Hidden Lights" brings every hidden light back into the list and forgets the stored choice.
TEST_F(PreferencesWindowTest, ResetHiddenLightsBringsThemBackToTheList)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo", "Strano"});
    lights.at(0)->setHidden(true);
    lights.at(2)->setHidden(true);
    ASSERT_EQ(m_rig.manager().visibleDevices(), QList<LightDevice*>{lights.at(1)});
    // Makes sure the hidden lights really were stored; otherwise the check for an empty list at
    // the end would prove nothing.
    ASSERT_FALSE(m_rig.services().defaults.store().stringList(QStringLiteral("HiddenDeviceIdentifiers")).isEmpty());

    PreferencesViewController& pane = showPane(preferencesServices());
    QTest::mouseClick(pane.resetHiddenDevicesButton(), Qt::LeftButton);
    // The lights may come back some time after the click, so the rig is advanced until all three
    // are listed or it gives up.
    EXPECT_TRUE(m_rig.advanceUntil([&] { return m_rig.manager().visibleDevices().size() == 3; }));
    EXPECT_FALSE(lights.at(0)->hidden());
    EXPECT_TRUE(m_rig.services().defaults.store().stringList(QStringLiteral("HiddenDeviceIdentifiers")).isEmpty());
}

// After "Reset Hidden Warnings" both deletion questions that the user had silenced ask again.
TEST_F(PreferencesWindowTest, ResetHiddenWarningsMakesBothDeletionQuestionsAskAgain)
{
    setPreference(DefaultsKey::hideDeleteColorAlert, true);
    setPreference(DefaultsKey::hideDeleteSceneAlert, true);
    // Separate from the presenter the pane uses, so an alert shown by the pane itself would not be
    // counted as one of the two questions.
    RecordingAlertPresenter alerts;
    const DeletionConfirmations confirmations(alerts, m_rig.services().defaults.preferences());
    const LightScene scene(QStringLiteral("id"), QStringLiteral("Evening"), SceneElement::List{});
    // With both warnings silenced, deletion is confirmed without asking: the answer is true and no
    // alert is recorded.
    EXPECT_TRUE(confirmations.confirmColorDeletion(false));
    EXPECT_TRUE(confirmations.confirmSceneDeletion(scene));
    EXPECT_TRUE(alerts.alerts().isEmpty());

    PreferencesViewController& pane = showPane(preferencesServices());
    QTest::mouseClick(pane.resetHiddenWarningsButton(), Qt::LeftButton);
    // The answers do not matter here. What counts is that each call now asks, which makes two
    // recorded alerts.
    confirmations.confirmColorDeletion(false);
    confirmations.confirmSceneDeletion(scene);
    EXPECT_EQ(alerts.alerts().size(), 2);
}

TEST_F(PreferencesWindowTest, TurnOffOnSleepFollowsTheSettingAndOpensItsHelp)
{
    // The link is configured before the pane is made, because the help button is shown only when
    // there is a usable link to open.
    m_helpLinks.configure(ConfiguredHelpLinks::usable);
    PreferencesViewController& pane = showPane(preferencesServices());
    EXPECT_FALSE(pane.turnOffOnSleepCheckBox()->isChecked());
    pane.turnOffOnSleepCheckBox()->click();
    EXPECT_TRUE(preference(DefaultsKey::turnAllDevicesOffOnSleepOrPowerOff));

    ASSERT_TRUE(pane.switchOffHelpButton()->isVisible());
    QTest::mouseClick(pane.switchOffHelpButton(), Qt::LeftButton);
    EXPECT_EQ(m_helpLinks.lastOpened(), VelbrinLinkHelper::autoSwitchOffAccessoriesHelp);
    EXPECT_EQ(m_helpLinks.opened().size(), 1);
}

// Without the service a control needs, the control is not there.
TEST_F(PreferencesWindowTest, ControlsWithoutTheirServiceAreNotShown)
{
    PreferencesViewController& pane = showPane(preferencesServices());
    EXPECT_FALSE(pane.launchAtLoginCheckBox()->isVisible());
    EXPECT_FALSE(pane.automaticUpdatesCheckBox()->isVisible());
    EXPECT_FALSE(pane.checkForUpdatesButton()->isVisible());
    EXPECT_FALSE(pane.switchOffHelpButton()->isVisible());
    // Without an updater the getter answers false, and the setter and the check below have to
    // return without doing anything. The test needs no further check for them, as reaching its end
    // is the result.
    EXPECT_FALSE(pane.automaticallyChecksForUpdates());
    pane.setAutomaticallyChecksForUpdates(false);
    pane.checkForUpdates();
}

// The update controls drive the program's updater: its daily switch both ways, and a check on request.
TEST_F(PreferencesWindowTest, UpdateControlsDriveTheUpdater)
{
    FakeUpdateFeed feed;
    feed.setReleases({{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("https://example.org/1")}});
    SoftwareUpdater updater(feed.url().toString(), QStringLiteral("1"),
                            {m_rig.services().clock, m_rig.services().defaults.preferences(),
                             [] { return QDateTime(); }, [](const QUrl&) { return true; }});
    PreferencesServices services = preferencesServices();
    // Set before the services are moved into the pane, which decides from this pointer whether to
    // show the update controls.
    services.updater = &updater;
    PreferencesViewController& pane = showPane(std::move(services));
    ASSERT_TRUE(pane.automaticUpdatesCheckBox()->isVisible());
    EXPECT_TRUE(pane.automaticUpdatesCheckBox()->isChecked());

    pane.automaticUpdatesCheckBox()->toggle();
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    // Changed on the updater and not through the pane, so the check box has to follow the updater
    // as well as drive it.
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(pane.automaticUpdatesCheckBox()->isChecked());

    QTest::mouseClick(pane.checkForUpdatesButton(), Qt::LeftButton);
    // The request reaches the feed after the click has returned, so the test advances the rig
    // until exactly one has been counted.
    EXPECT_TRUE(m_rig.advanceUntil([&] { return feed.requestCount() == 1; }));
}

// The check box switches launch at login: the autostart entry goes and comes back.
TEST_F(PreferencesWindowTest, LaunchAtLoginSwitchesTheAutostartEntry)
{
    QTemporaryDir home;
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // Autostart entries live below this directory on Linux desktops, so pointing it at a temporary
    // one keeps the test away from the user's own entries. It is set before the entries are made.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString program = QCoreApplication::applicationFilePath();
    const AutostartEntry entry(QStringLiteral("lumidock-test"), QStringLiteral("Lumidock"), program,
                               {LaunchAtLogin::loginItemArgument()});
    {
        LaunchAtLogin launchAtLogin(
            m_rig.services().defaults.store(), m_rig.services().clock, entry,
            AutostartEntry(QStringLiteral("launcher-test"), QStringLiteral("Launcher"), program));
        launchAtLogin.updateLaunchOnLoginState();
        // The entry has to exist before the toggle, or its absence afterwards would show nothing.
        ASSERT_EQ(entry.status(), AutostartEntry::Status::enabled);
        PreferencesServices services = preferencesServices();
        services.launchAtLogin = &launchAtLogin;
        PreferencesViewController& pane = showPane(std::move(services));
        ASSERT_TRUE(pane.launchAtLoginCheckBox()->isChecked());

        pane.launchAtLoginCheckBox()->toggle();
        // Switching off removes the file itself and does not just mark the entry as disabled;
        // switching on again writes it back.
        EXPECT_FALSE(QFile::exists(entry.path()));
        EXPECT_FALSE(launchAtLogin.shouldLaunchOnLogin());
        pane.launchAtLoginCheckBox()->click();
        EXPECT_EQ(entry.status(), AutostartEntry::Status::enabled);
        // The pane holds a pointer to launchAtLogin, which is destroyed at the end of this block,
        // so the pane is dropped first and not left to TearDown().
        m_pane.reset();
    }
    // If the variable was not set before, this leaves it set but empty, which the XDG base
    // directory rules treat the same way.
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
}

TEST_F(PreferencesWindowTest, TheWindowFloatsAboveOthersAndSaysWhenItCloses)
{
    PreferencesWindow window(preferencesServices());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(AccessibleWindow::isDeclared(window));
    window.showWindow();
    // Counts the bindings of the pane inside the window: showing the window shows the pane, which
    // then binds once.
    EXPECT_EQ(bindingCount(*window.contentViewController()), 1);
    bool closing = false;
    QObject::connect(&window, &PreferencesWindow::windowWillClose, [&closing] { closing = true; });
    window.close();
    EXPECT_TRUE(closing);
    // Closing hides the window but does not destroy it, so its pane can still be asked. Hidden
    // with the window, the pane has let go of its binding.
    EXPECT_EQ(bindingCount(*window.contentViewController()), 0);
}

// With the keyboard alone: the focus starts on the first setting, Tab and Shift+Tab go round every control, and
// Escape and the close key close the window.
TEST_F(PreferencesWindowTest, TheKeyboardWalksTheWindowAndEscapeOrCtrlWClosesIt)
{
    // A fresh window for each key, because the key press at the end closes it.
    for (const CloseKey& key : closeKeys) {
        SCOPED_TRACE(key.name);
        PreferencesWindow window(preferencesServices());
        window.showWindow();
        ASSERT_TRUE(WidgetInput::showActive(window));
        // Without a launch-at-login service its check box is not shown: the next setting is the first.
        EXPECT_EQ(window.focusWidget(), window.contentViewController()->linkAccessoryControlsCheckBox())
            << FocusWalk::describe(window.focusWidget()).toStdString();
        // An empty result means that the walk in both directions found no fault. If there is one,
        // its description becomes the failure message.
        const std::optional<QString> fault = FocusWalk::roundTripFault(window);
        EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();

        bool closing = false;
        QObject::connect(&window, &PreferencesWindow::windowWillClose, [&closing] { closing = true; });
        // Sent to whichever control has the focus after the walk, so the key has to reach the
        // window from there and no control on the way may keep it.
        QTest::keyClick(window.focusWidget(), key.key, key.modifiers);
        EXPECT_TRUE(closing);
        EXPECT_FALSE(window.isVisible());
    }
}

// Each stop, the version line among them, says what it is to a screen reader and shows that it has the focus.
TEST_F(PreferencesWindowTest, EveryStopIsNamedAndShowsItsFocus)
{
    PreferencesWindow window(preferencesServices());
    window.showWindow();
    ASSERT_TRUE(WidgetInput::showActive(window));
    // Confirms first that the version line is a tab stop at all. Without this, the check below
    // would pass even if the line had dropped out of the tab order, since it looks at stops alone.
    ASSERT_TRUE(FocusWalk::tabStops(window).contains(window.contentViewController()->versionTextField()));
    const std::optional<QString> fault = FocusWalk::unseenStopsFault(window);
    EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
