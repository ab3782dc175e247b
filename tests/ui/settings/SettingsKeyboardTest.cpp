// The settings window with the keyboard alone: where the focus starts, Tab and Shift+Tab through every control of
// each tab and across the tab strip, and the keys that close the window.

#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SettingsWindowRig.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/ThemePalettes.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/scenes/SceneListViewController.h"
#include "ui/settings/DeviceSettingsTabSlot.h"
#include "ui/settings/SettingsNameField.h"
#include "ui/settings/SettingsTabViewController.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

class SettingsKeyboardTest : public RigFixture<SettingsWindowRig> {
protected:
    // Where the focus is in the window: the active window's focus widget.
    static QWidget* focus(LightSettingsWindowController& window) { return window.focusWidget(); }

    // Tab and Shift+Tab go round every control of the active window.
    static void expectWalksRound(LightSettingsWindowController& window)
    {
        ASSERT_TRUE(WidgetInput::showActive(window));
        const std::optional<QString> fault = FocusWalk::roundTripFault(window);
        EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
    }
};

TEST_F(SettingsKeyboardTest, TheWindowOpensWithTheFocusOnItsTabsFirstControl)
{
    const QList<LightDevice*> lights = m_rig.lights().bringUpLights({"Vantor", "Strano"});
    // Without a tab strip (a light without scenes) and with one.
    for (LightDevice* light : lights) {
        LightSettingsWindowController& window = m_rig.showSettings(*light);
        EXPECT_EQ(focus(window), SettingsWindowRig::generalTab(window).widgets().nameTextField)
            << FocusWalk::describe(focus(window)).toStdString();
    }
    LightSettingsWindowController& colours = m_rig.showSettings(*lights[1], false, DeviceSettingsTab::Colors);
    DeviceSettingsViewController* selection = colours.settingsTabViewController()->colorsViewController()->controller();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(focus(colours), selection->colorPicker()) << FocusWalk::describe(focus(colours)).toStdString();
}

TEST_F(SettingsKeyboardTest, TabAndShiftTabWalkEveryControlOfALightWithoutScenes)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Vantor"}).first();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    // The advanced section open too: from its last control Tab must go round to the first.
    GeneralDeviceSettingsViewController& general = SettingsWindowRig::generalTab(window);
    for (QToolButton* section : general.widgets().sectionButtons) {
        if (section->isVisible() && !section->isChecked()) {
            section->click();
        }
    }
    expectWalksRound(window);
    EXPECT_FALSE(window.settingsTabViewController()->tabView()->tabBar()->hasFocus());
}

// Every stop of the general tab, with every section open, and of the colours tab, with favourites in its strip, says
// what it is to a screen reader and shows that it has the focus, in the program's style on either of its palettes.
TEST_F(SettingsKeyboardTest, EveryStopOfEachTabIsNamedAndShowsItsFocus)
{
    m_rig.installSceneServices();
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    InterfaceRig::favoriteColors(light).append(QColor(Qt::red));
    const QPalette testPalette = QApplication::palette();
    for (const ThemePalette& theme : themePalettes()) {
        applyThemePalette(theme.palette);
        for (const DeviceSettingsTab tab : {DeviceSettingsTab::General, DeviceSettingsTab::Colors}) {
            SCOPED_TRACE(::testing::Message() << theme.name.toStdString() << ", tab " << static_cast<int>(tab));
            LightSettingsWindowController& window = m_rig.showSettings(light, false, tab);
            for (QToolButton* section : SettingsWindowRig::generalTab(window).widgets().sectionButtons) {
                if (section->isVisible() && !section->isChecked()) {
                    section->click();
                }
            }
            ASSERT_TRUE(WidgetInput::showActive(window));
            const std::optional<QString> fault = FocusWalk::unseenStopsFault(window);
            EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
            m_rig.closeWindows();
        }
    }
    // The other cases run in the test's own style.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(testPalette);
}

TEST_F(SettingsKeyboardTest, TabCrossesTheTabStripIntoEachTab)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    for (const DeviceSettingsTab tab : {DeviceSettingsTab::General, DeviceSettingsTab::Colors}) {
        LightSettingsWindowController& window = m_rig.showSettings(light, false, tab);
        SCOPED_TRACE(static_cast<int>(tab));
        QTabBar* strip = window.settingsTabViewController()->tabView()->tabBar();
        ASSERT_TRUE(FocusWalk::tabStops(window).contains(strip));
        expectWalksRound(window);

        // From the strip Tab goes into the tab shown, and Shift+Tab from there back to the strip.
        strip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip, Qt::Key_Tab);
        QWidget* inside = focus(window);
        EXPECT_TRUE(window.settingsTabViewController()->tabView()->currentWidget()->isAncestorOf(inside))
            << FocusWalk::describe(inside).toStdString();
        QTest::keyClick(inside, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focus(window), strip);
    }
}

// Tab goes through the colours tab and the scenes tab as they read: top to bottom and left to right, a column at a
// time. In the scenes tab that is the list and its buttons, then the chosen scene's editors from the top, Activate
// at the bottom right last.
TEST_F(SettingsKeyboardTest, TabGoesThroughTheColoursAndScenesTabsInReadingOrder)
{
    m_rig.installSceneServices();
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano Quen"}).first();
    InterfaceRig::favoriteColors(light).append(QColor(Qt::red));
    for (const DeviceSettingsTab tab : {DeviceSettingsTab::Colors, DeviceSettingsTab::Scenes}) {
        SCOPED_TRACE(static_cast<int>(tab));
        LightSettingsWindowController& window =
            m_rig.showSettings(m_rig.settingsServicesWithScenes(m_rig.alerts()), light, false, tab);
        SettingsTabViewController& tabs = *window.settingsTabViewController();
        if (tab == DeviceSettingsTab::Scenes) {
            // A scene chosen and not activated: its editors show, and so does Activate.
            SceneListViewController* list = SettingsWindowRig::sceneList(window);
            ASSERT_NE(list, nullptr);
            SettingsWindowRig::pickAnotherScene(*list);
            QCoreApplication::processEvents();
            ASSERT_TRUE(list->activateButton()->isVisible() && list->activateButton()->isEnabled());
        }
        ASSERT_TRUE(WidgetInput::showActive(window));
        tabs.tabView()->tabBar()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> stops = FocusWalk::walk(window, true);
        const QWidget* page = tabs.tabView()->currentWidget();
        stops.removeIf([page](const QWidget* stop) { return !page->isAncestorOf(stop); });
        ASSERT_GE(stops.size(), 4) << FocusWalk::describe(stops).toStdString();
        const std::optional<QString> fault = FocusWalk::readingOrderFault(stops);
        EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
        m_rig.closeWindows();
    }
}

TEST_F(SettingsKeyboardTest, CtrlWClosesTheWindowAsItsCloseButtonDoes)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Strano"}).first();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    ASSERT_TRUE(WidgetInput::showActive(window));
    QTest::keyClick(focus(window), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    // Closed, the window let go of the light.
    EXPECT_EQ(SettingsWindowRig::generalTab(window).lightDevice(), nullptr);
}

// Escape in the name field undoes what was typed there, as in any field: the window stays, the name comes back and
// nothing goes to the light, also not when the window closes; the next Escape closes the window.
TEST_F(SettingsKeyboardTest, EscapeInTheNameFieldCancelsItsEditAndTheNextClosesTheWindow)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Vantor"}).first();
    SimulatedLight& simulated = *m_rig.lights().simulations().last();
    const QString name = light.name();
    LightSettingsWindowController& window = m_rig.showSettings(light);
    ASSERT_TRUE(WidgetInput::showActive(window));
    SettingsNameField* field = SettingsWindowRig::generalTab(window).widgets().nameTextField;
    ASSERT_EQ(focus(window), field);
    simulated.clearRequests();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Key Right"));

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(field->text(), name);
    EXPECT_FALSE(field->hasPendingEdit());
    EXPECT_EQ(focus(window), field);

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    m_rig.lights().settleAfterReplies(light, std::chrono::seconds(2));
    EXPECT_EQ(light.name(), name);
    for (const RecordedRequest& request : simulated.requests()) {
        EXPECT_FALSE(request.body.contains("Key Right")) << request.path.toStdString();
    }
}

// The program's quit key works in the settings window as in its other windows.
TEST_F(SettingsKeyboardTest, CtrlQTriggersTheProgramsQuit)
{
    LightDevice& light = *m_rig.lights().bringUpLights({"Vantor"}).first();
    QAction quit;
    quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QSignalSpy triggered(&quit, &QAction::triggered);
    LightSettingsServices services = m_rig.settingsServices(m_rig.alerts());
    services.quitAction = &quit;
    LightSettingsWindowController& window = m_rig.showSettings(services, light);
    ASSERT_TRUE(WidgetInput::showActive(window));
    QTest::keyClick(focus(window), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
