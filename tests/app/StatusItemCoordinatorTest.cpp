#include "app/StatusItemCoordinator.h"
#include "app/StatusItem.h"
#include "app/updates/UpdateManager.h"
#include "desktop/UserNotificationCenter.h"
#include "devices/light/LightDevice.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/interfacerig/RecordingFirmwareUpdateFlow.h"
#include "tests/support/lightrig/LightRig.h"
#include "tests/support/setuplight/SimulatedSetupRadio.h"
#include "tests/support/ui/CloseKeys.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/support/updatefeed/FakeUpdateFeed.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/kit/HandledInput.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/settings/LightSettingsServices.h"
#include "ui/settings/LightSettingsWindowController.h"
#include "ui/settings/SettingsTabViewController.h"
#include "ui/setup/BluetoothSetupWindowController.h"
#include "ui/setup/SetupPages.h"
#include "updates/SoftwareUpdater.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A tray icon the test clicks; it tells the place of its icon like a tray in a top panel.
class FakeStatusItem final : public StatusItem {
public:
    QRect geometry() const override { return QRect(900, 0, 22, 22); }
    void setContextMenu(QMenu* menu) override { contextMenu = menu; }
    void show() override { shown = true; }
    void hide() override { shown = false; }
    void setUpdateBadge(bool shown) override { badged = shown; }
    void forgetClickPlace() override { ++forgotten; }

    void click(Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        emit clicked(button, modifiers);
    }

    QMenu* contextMenu = nullptr;
    bool shown = false;
    bool badged = false;
    // How often the place of the last click was forgotten.
    int forgotten = 0;
};

class StatusItemTest : public testing::Test {
protected:
    void SetUp() override { m_rig.services().defaults.registerTable(); }

    void TearDown() override
    {
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
        m_rig.release();
    }

    // A coordinator with a tray icon, or without a tray.
    void makeCoordinator(bool withTray = true) { makeCoordinatorWith(servicesSwitch(), withTray); }

    // Launches without a tray, where the main window opens in place of the popover: its controller, or null.
    LumidockWindowController* launchedWithoutTray() { return launchedToMainWindow(false); }

    // Launches and shows the lights in the main window: the one the launch opens without a tray, else the popover it
    // opens, detached. Its controller, or null.
    LumidockWindowController* launchedToMainWindow(bool withTray)
    {
        makeCoordinator(withTray);
        m_coordinator->completeLaunch(false);
        if (withTray && popoverShown()) {
            QTest::mouseClick(m_coordinator->mainPopoverController()->contentViewController()->detachButton(),
                              Qt::LeftButton);
        }
        return m_coordinator->mainWindowController();
    }

    // What the program hands the coordinator and the windows it opens, over the rig's manager.
    InterfaceServices interfaceServices()
    {
        return testInterfaceServices(m_rig.services(), m_rig.manager(), m_alerts, m_helpLinks.links());
    }

    // The interface's services and the services the menu switches, and nothing for the preferences or the updates.
    StatusItemCoordinator::Services servicesSwitch()
    {
        return StatusItemCoordinator::Services{
            {interfaceServices(), [this] { return m_running; }, [this] { m_running = !m_running; }}};
    }

    // As servicesSwitch(), with a preferences window to open.
    StatusItemCoordinator::Services servicesWithPreferences()
    {
        StatusItemCoordinator::Services services = servicesSwitch();
        services.makePreferencesWindow = [this] {
            return std::make_unique<PreferencesWindow>(
                PreferencesServices{interfaceServices(), nullptr, nullptr, {}, {}});
        };
        return services;
    }

    // Set-up windows over a simulated radio, keeping their files in the folder.
    StatusItemCoordinator::SetupWindowFactory setupWindows(const QTemporaryDir& folder)
    {
        return [this, &folder] {
            return std::make_unique<BluetoothSetupWindowController>(SetupWindowServices{
                interfaceServices(), folder.path(),
                [] { return std::unique_ptr<BluetoothRadio>(std::make_unique<SimulatedSetupRadio>()); },
                QDBusConnection(QStringLiteral("no bus"))});
        };
    }

    void makeCoordinatorWith(StatusItemCoordinator::Services services, bool withTray = true)
    {
        auto item = withTray ? std::make_unique<FakeStatusItem>() : nullptr;
        m_item = item.get();
        m_coordinator = std::make_unique<StatusItemCoordinator>(std::move(services), std::move(item));
    }

    bool popoverShown() const
    {
        return m_coordinator->mainPopoverController() != nullptr && m_coordinator->mainPopoverController()->isShown();
    }

    // A press outside the shown popover, which Qt hands the popup while it shows: the press of a click elsewhere.
    void pressOutsidePopover() { pressOutsidePopoverAt(std::nullopt); }

    // The same with the button at the point of the screen; by default just above the popover's left corner.
    void pressOutsidePopoverAt(const std::optional<QPoint>& point, Qt::MouseButton button = Qt::LeftButton)
    {
        PopoverWindow* popover = m_coordinator->mainPopoverController()->popover();
        const QPoint global = point.value_or(popover->mapToGlobal(QPoint(-10, -10)));
        QMouseEvent press(QEvent::MouseButtonPress, popover->mapFromGlobal(global), global, button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(popover, &press);
    }

    LightRig m_rig{LightRig::Managers::one};
    // What the coordinator and the windows it opens are handed; they outlive the coordinator.
    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    FakeStatusItem* m_item = nullptr;
    std::unique_ptr<StatusItemCoordinator> m_coordinator;
    bool m_running = true;
};

TEST_F(StatusItemTest, TheStatusItemShowsCarryingTheMenu)
{
    makeCoordinator();
    EXPECT_TRUE(m_item->shown);
    EXPECT_EQ(m_item->contextMenu, m_coordinator->menu());
    m_coordinator.reset();
}

// A click opens the popover under the icon; a second closes it; a third opens a fresh one.
TEST_F(StatusItemTest, ClicksToggleThePopoverAtTheIcon)
{
    makeCoordinator();
    m_item->click();
    ASSERT_TRUE(popoverShown());
    const PopoverWindow* popover = m_coordinator->mainPopoverController()->popover();
    EXPECT_EQ(popover->geometry().top(), 22) << "below the icon";
    EXPECT_TRUE(m_coordinator->mainPopoverController()->needsDeviceUpdates());

    m_item->click();
    EXPECT_EQ(m_coordinator->mainPopoverController(), nullptr) << "the closed popover's controller is let go";

    m_item->click();
    EXPECT_TRUE(popoverShown());
}

// A click with Ctrl (the option modifier on Linux) or Alt held, and the middle button, switch every light instead,
// and open nothing.
TEST_F(StatusItemTest, ModifiedClicksAndMiddleClickSwitchAllLights)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    m_rig.manager().start();
    makeCoordinator();

    const struct {
        const char* label;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    } clicks[] = {{"Ctrl", Qt::LeftButton, Qt::ControlModifier},
                  {"Alt", Qt::LeftButton, Qt::AltModifier},
                  {"middle", Qt::MiddleButton, Qt::NoModifier}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.label);
        const bool on = !lights.at(0)->powerOn();
        m_item->click(click.button, click.modifiers);
        EXPECT_FALSE(popoverShown());
        EXPECT_EQ(lights.at(0)->powerOn(), on);
        EXPECT_EQ(lights.at(1)->powerOn(), on);
        ASSERT_TRUE(m_rig.advanceUntil([this, on] {
            return std::all_of(m_rig.simulations().begin(), m_rig.simulations().end(),
                               [on](const SimulatedLight* light) {
                                   return light->state(LightDocument::Lights)["lights"][0]["on"] == (on ? 1 : 0);
                               });
        })) << "the lights took the switch";
    }
    m_rig.manager().stop();
}

// While the lights are not controlled a switch would go nowhere: the modified click shows the lights instead, which
// say why they cannot be changed.
TEST_F(StatusItemTest, WhileTheLightsAreNotControlledAModifiedClickShowsThemAndSwitchesNothing)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    makeCoordinator();
    ASSERT_FALSE(m_rig.manager().isStarted());
    const bool firstOn = lights.at(0)->powerOn();
    const bool secondOn = lights.at(1)->powerOn();

    m_item->click(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(lights.at(0)->powerOn(), firstOn);
    EXPECT_EQ(lights.at(1)->powerOn(), secondOn);
}

// A modal window (a light's settings) holds the program: a click brings it to the front, where it may have gone
// behind another window, and opens no popover under it.
TEST_F(StatusItemTest, AClickWhileAModalDialogRunsBringsItToTheFront)
{
    makeCoordinator();
    QDialog dialog;
    dialog.setModal(true);
    dialog.setAttribute(Qt::WA_ShowWithoutActivating);
    dialog.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    ASSERT_NE(QApplication::activeWindow(), &dialog);
    m_item->click();
    EXPECT_FALSE(popoverShown());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.close();
    m_item->click();
    EXPECT_TRUE(popoverShown());
}

// Detached, the list lives on in the main window, which the next click brings to the front; once it closes, a
// click opens the popover again.
TEST_F(StatusItemTest, DetachedPopoverBecomesTheMainWindowUntilItCloses)
{
    m_rig.bringUpLights({"Vantor Vell"});
    makeCoordinator();
    m_item->click();
    ASSERT_TRUE(popoverShown());
    QTest::mouseClick(m_coordinator->mainPopoverController()->contentViewController()->detachButton(), Qt::LeftButton);

    LumidockWindowController* window = m_coordinator->mainWindowController();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_TRUE(window->needsDeviceUpdates());
    EXPECT_EQ(m_coordinator->mainPopoverController(), nullptr);
    EXPECT_EQ(window->contentViewController()->rows().size(), 1);

    window->window()->hide();
    m_item->click();
    EXPECT_TRUE(window->window()->isVisible()) << "the click brings the window back";
    EXPECT_EQ(m_coordinator->mainPopoverController(), nullptr);

    window->window()->close();
    EXPECT_EQ(m_coordinator->mainWindowController(), nullptr);
    LightRig::runDeferredDeletes();
    m_item->click();
    EXPECT_TRUE(popoverShown());
}

// A click on the icon that closed the popover (a click outside it) reaches the icon afterwards: it must not reopen.
TEST_F(StatusItemTest, TheClickThatClosedThePopoverDoesNotReopenIt)
{
    makeCoordinator();
    m_item->click();
    ASSERT_TRUE(popoverShown());
    pressOutsidePopover();
    ASSERT_FALSE(popoverShown());

    m_item->click();
    EXPECT_FALSE(popoverShown());
    advanceFor(m_rig.services().clock, StatusItemCoordinator::closingClickSpan);
    m_item->click();
    EXPECT_TRUE(popoverShown());
}

// A right press on the icon while the popover shows goes to the popover, which it closes, and never reaches the icon
// (Qt's pop-up takes it): it opens the icon's menu all the same. A right press elsewhere, or a
// left one on the icon, only closes the popover, and the place of the click that opened it is forgotten: a later
// press near it is another item's (a left click on the icon tells its place anew).
TEST_F(StatusItemTest, ARightPressOnTheIconThatClosedThePopoverOpensTheMenu)
{
    const QPoint onIcon = FakeStatusItem().geometry().center();
    const struct {
        const char* name;
        QPoint at;
        Qt::MouseButton button;
        bool menu;
    } presses[] = {
        {"right on the icon", onIcon, Qt::RightButton, true},
        {"right elsewhere", onIcon + QPoint(-200, 0), Qt::RightButton, false},
        {"left on the icon", onIcon, Qt::LeftButton, false},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        makeCoordinator();
        m_coordinator->completeLaunch(false);
        ASSERT_TRUE(popoverShown()) << "the launch's popover";
        pressOutsidePopoverAt(press.at, press.button);
        EXPECT_FALSE(popoverShown());
        QCoreApplication::processEvents();
        EXPECT_EQ(m_coordinator->menu()->isVisible(), press.menu);
        EXPECT_EQ(m_item->forgotten, press.menu ? 0 : 1);
        m_coordinator->menu()->hide();
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// A popover closed without a press elsewhere (Escape, or another window coming to the front) took no click of the
// icon's: a click however soon after opens it again.
TEST_F(StatusItemTest, AClickSoonAfterThePopoverClosedWithoutAPressOpensIt)
{
    const struct {
        const char* name;
        std::function<void(PopoverWindow&)> close;
    } closings[] = {
        {"Escape", [](PopoverWindow& popover) { QTest::keyClick(&popover, Qt::Key_Escape); }},
        {"another window in front", [](PopoverWindow& popover) { popover.close(); }},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.name);
        makeCoordinator();
        m_item->click();
        ASSERT_TRUE(popoverShown());
        closing.close(*m_coordinator->mainPopoverController()->popover());
        ASSERT_FALSE(popoverShown());
        EXPECT_EQ(m_item->forgotten, 1) << "the place of the click that opened it";

        m_item->click();
        EXPECT_TRUE(popoverShown());
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// Starting the program again is no click on the icon: however soon after the popover closed by itself (Escape), it
// opens the popover.
TEST_F(StatusItemTest, AReopenSoonAfterThePopoverClosedItselfOpensIt)
{
    makeCoordinator();
    m_coordinator->completeLaunch(true);
    m_item->click();
    ASSERT_TRUE(popoverShown());
    m_coordinator->mainPopoverController()->popover()->close();
    ASSERT_FALSE(popoverShown());

    m_coordinator->applicationShouldHandleReopen(false);
    EXPECT_TRUE(popoverShown());
}

TEST_F(StatusItemTest, TheMenusSwitchesAndTheirCheckMarks)
{
    makeCoordinator();
    UserDefaults& store = m_rig.services().defaults.store();
    const struct {
        const char* name;
        QAction* action;
        std::function<bool()> enabled;
    } switches[] = {
        {"services", m_coordinator->applicationMenu().deviceManagerAction(), [this] { return m_running; }},
        {"crash reports", m_coordinator->applicationMenu().sentryTrackingAction(),
         [&store] { return !store.boolValue(QStringLiteral("sentryTrackingDisabled")); }},
        {"usage statistics", m_coordinator->applicationMenu().velbrinTrackingAction(),
         [&store] { return !store.boolValue(QStringLiteral("velbrinTrackingDisabled")); }},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.enabled());
        emit m_coordinator->menu()->aboutToShow();
        EXPECT_TRUE(s.action->isChecked());

        s.action->trigger();
        EXPECT_FALSE(s.enabled());
        EXPECT_FALSE(s.action->isChecked());
        s.action->trigger();
        EXPECT_TRUE(s.enabled());
        EXPECT_TRUE(s.action->isChecked());
    }

    // A change made elsewhere shows the next time the menu opens.
    store.setValue(QStringLiteral("sentryTrackingDisabled"), true);
    m_running = false;
    emit m_coordinator->menu()->aboutToShow();
    EXPECT_FALSE(m_coordinator->applicationMenu().sentryTrackingAction()->isChecked());
    EXPECT_FALSE(m_coordinator->applicationMenu().deviceManagerAction()->isChecked());

    QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
    m_coordinator->applicationMenu().quitAction()->trigger();
    EXPECT_EQ(quit.count(), 1);
}

// The list's menu button opens the same menu.
TEST_F(StatusItemTest, TheListsMenuButtonOpensTheApplicationsMenu)
{
    makeCoordinator();
    m_item->click();
    ASSERT_TRUE(popoverShown());
    QToolButton* button = m_coordinator->mainPopoverController()->contentViewController()->preferencesButton();
    ASSERT_TRUE(button->isVisibleTo(button->window()));
    QTimer::singleShot(0, m_coordinator->menu(), [this] { m_coordinator->menu()->close(); });
    QSignalSpy shown(m_coordinator->menu(), &QMenu::aboutToShow);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shown.count(), 1);
}

// The desktop's key for quitting, Ctrl+Q, works in the lists' windows: the popover and, without a tray, the main
// window.
TEST_F(StatusItemTest, CtrlQQuitsFromEveryWindowItOpens)
{
    m_rig.bringUpLights({"Vantor"});
    QTemporaryDir folder;
    enum class Window { popover, mainWindow, preferences, setup };
    const struct {
        const char* name;
        Window window;
    } cases[] = {{"popover", Window::popover},
                 {"main window", Window::mainWindow},
                 {"preferences", Window::preferences},
                 {"Add Accessory", Window::setup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCoordinatorWith(servicesWithPreferences(), c.window != Window::mainWindow);
        m_coordinator->setSetupWindowFactory(setupWindows(folder));
        QWidget* window = nullptr;
        switch (c.window) {
        case Window::popover:
            m_coordinator->statusMenuItemPerformStandardAction();
            window = m_coordinator->mainPopoverController()->popover();
            break;
        case Window::mainWindow:
            m_coordinator->statusMenuItemPerformStandardAction();
            window = m_coordinator->mainWindowController()->window();
            break;
        case Window::preferences:
            m_coordinator->showPreferences();
            window = m_coordinator->preferencesWindow();
            break;
        case Window::setup:
            m_coordinator->showAddAccessoryView();
            window = m_coordinator->bluetoothSetupWindowController();
            break;
        }
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WidgetInput::showActive(*window));
        QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
        QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quit.count(), 1);
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// "Add Accessory…", from the menu or the list's add button, opens one set-up window while the set-up runs; a click
// on the icon brings it forward, a reopen request leaves it be, and its end lets it go and brings the lights back.
TEST_F(StatusItemTest, AddAccessoryOpensOneSetupWindowUntilTheSetUpEnds)
{
    makeCoordinator();
    EXPECT_FALSE(m_coordinator->applicationMenu().addAccessoryAction()->isVisible())
        << "not offered before the program can make it";
    QTemporaryDir folder;
    int made = 0;
    m_coordinator->setSetupWindowFactory([this, &folder, &made] {
        ++made;
        return std::make_unique<BluetoothSetupWindowController>(
            SetupWindowServices{interfaceServices(), folder.path(),
                                [] { return std::unique_ptr<BluetoothRadio>(std::make_unique<SimulatedSetupRadio>()); },
                                QDBusConnection(QStringLiteral("no bus"))});
    });
    EXPECT_TRUE(m_coordinator->applicationMenu().addAccessoryAction()->isVisible());

    m_item->click();
    ASSERT_TRUE(popoverShown());
    QToolButton* add = m_coordinator->mainPopoverController()->contentViewController()->addAccessoryButton();
    ASSERT_TRUE(add->isVisibleTo(add->window()));
    add->click();
    BluetoothSetupWindowController* window = m_coordinator->bluetoothSetupWindowController();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    m_coordinator->applicationMenu().addAccessoryAction()->trigger();
    EXPECT_EQ(m_coordinator->bluetoothSetupWindowController(), window);
    EXPECT_EQ(made, 1);

    if (popoverShown()) {
        m_item->click();
    }
    window->hide();
    m_rig.services().clock.advance(StatusItemCoordinator::closingClickSpan);
    m_item->click();
    EXPECT_FALSE(popoverShown()) << "the set-up window comes forward instead";
    EXPECT_TRUE(window->isVisible());
    m_coordinator->completeLaunch(true);
    window->hide();
    m_coordinator->applicationShouldHandleReopen(false);
    EXPECT_FALSE(popoverShown());
    EXPECT_FALSE(window->isVisible());

    window->pages().cancel->click();
    EXPECT_EQ(m_coordinator->bluetoothSetupWindowController(), nullptr);
    EXPECT_TRUE(popoverShown()) << "the lights come back";
    LightRig::runDeferredDeletes();
    m_coordinator->applicationMenu().addAccessoryAction()->trigger();
    EXPECT_EQ(made, 2) << "a fresh window";
}

// Records the program's top-level windows that show while it lives.
class ShownWindows final : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(ShownWindows)

    QList<QWidget*> windows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow()) {
            windows.append(widget);
        }
        return false;
    }
};

// The quit asks the set-up window to close, which ends the set-up: that close belongs to the quit and opens nothing in
// its place, neither the popover nor, without a tray, the main window.
TEST_F(StatusItemTest, TheSetupWindowClosingForAQuitOpensNothing)
{
    QTemporaryDir folder;
    for (const bool withTray : {true, false}) {
        SCOPED_TRACE(withTray ? "with a tray" : "without a tray");
        makeCoordinator(withTray);
        m_coordinator->completeLaunch(true);
        m_coordinator->setSetupWindowFactory(setupWindows(folder));
        m_coordinator->showAddAccessoryView();
        ASSERT_NE(m_coordinator->bluetoothSetupWindowController(), nullptr);

        const ShownWindows shown;
        EXPECT_TRUE(m_coordinator->closeWindowsToQuit());
        EXPECT_EQ(m_coordinator->bluetoothSetupWindowController(), nullptr);
        EXPECT_TRUE(shown.windows.isEmpty()) << "a window opened during the quit";
        EXPECT_FALSE(popoverShown());
        EXPECT_EQ(m_coordinator->mainWindowController(), nullptr);
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// A modal window that refuses to close (its question answered Cancel) keeps the program running: it is in the
// person's hands again, and a click on the icon opens the popover.
TEST_F(StatusItemTest, AfterAQuitAWindowRefusedTheIconOpensThePopover)
{
    makeCoordinator();
    m_coordinator->completeLaunch(true);
    class RefusingDialog final : public QDialog {
    public:
        bool refuses = true;

    protected:
        void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuses); }
    } dialog;
    dialog.setModal(true);
    dialog.show();

    EXPECT_FALSE(m_coordinator->closeWindowsToQuit());
    EXPECT_TRUE(dialog.isVisible());
    dialog.refuses = false;
    dialog.close();
    m_item->click();
    EXPECT_TRUE(popoverShown());
}

// Over a modal window (a light's settings, the export's file dialog) the tray's menu opens too, but offers nothing
// that opens a window: one opened under it would take no input, and a second file dialog would stack on the first.
// Quit stays. Once the modal window closes, the menu offers them again.
TEST_F(StatusItemTest, WhileAModalWindowRunsTheMenuOffersNoWindowButQuit)
{
    makeCoordinatorWith(servicesWithPreferences());
    QTemporaryDir folder;
    m_coordinator->setSetupWindowFactory(setupWindows(folder));
    const struct {
        const char* name;
        QAction* action;
        bool underModal;
    } items[] = {
        {"Preferences", m_coordinator->applicationMenu().preferencesAction(), false},
        {"Add Accessory", m_coordinator->applicationMenu().addAccessoryAction(), false},
        {"Export Scenes", m_coordinator->applicationMenu().exportScenesMenuAction(), false},
        {"Quit", m_coordinator->applicationMenu().quitAction(), true},
    };
    QDialog dialog;
    dialog.setModal(true);
    for (const bool modal : {true, false}) {
        dialog.setVisible(modal);
        emit m_coordinator->menu()->aboutToShow();
        for (const auto& item : items) {
            SCOPED_TRACE(std::string(item.name) + (modal ? " under a modal window" : " without one"));
            EXPECT_EQ(item.action->isEnabled(), !modal || item.underModal);
        }
    }
}

// 300 ms after launch the popover opens on the user's behalf, unless the program was started at login; from then
// on, starting the program again opens it while nothing shows.
TEST_F(StatusItemTest, TheLaunchOpensThePopoverAfter300MsUnlessStartedAtLogin)
{
    for (const bool atLogin : {false, true}) {
        SCOPED_TRACE(atLogin ? "at login" : "by the user");
        makeCoordinator();
        m_coordinator->scheduleCompleteLaunch(atLogin);
        m_coordinator->applicationShouldHandleReopen(false);
        advanceFor(m_rig.services().clock, 299ms);
        EXPECT_FALSE(popoverShown()) << "reopen requests wait for the launch";
        EXPECT_FALSE(m_coordinator->shouldHandleReopen());

        advanceFor(m_rig.services().clock, 1ms);
        EXPECT_TRUE(m_coordinator->shouldHandleReopen());
        EXPECT_EQ(popoverShown(), !atLogin);
        if (atLogin) {
            EXPECT_TRUE(m_coordinator->applicationShouldHandleReopen(true));
            EXPECT_FALSE(popoverShown()) << "a window shows";
            m_coordinator->applicationShouldHandleReopen(false);
            EXPECT_TRUE(popoverShown());
        }
        m_coordinator->applicationShouldHandleReopen(false);
        EXPECT_TRUE(popoverShown()) << "a shown popover stays";
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// The launch's click opens the popover on the user's behalf, but not once the user took the program in hand: it
// never closes a popover the user opened first, nor opens again one the user opened and closed (it would be back after
// their Escape), nor over the icon's menu the user opened first (the popover would take the menu's keys), nor after
// the user chose from that menu (the popover would take their next click on the icon as the one that closes it).
TEST_F(StatusItemTest, WhatTheUserOpenedBeforeTheLaunchCompletesStaysInFront)
{
    enum class First { popover, popoverClosed, menu, menuItemChosen };
    const struct {
        const char* name;
        First first;
    } cases[] = {
        {"the popover", First::popover},
        {"the popover, closed again", First::popoverClosed},
        {"the icon's menu", First::menu},
        {"an item of the icon's menu", First::menuItemChosen},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        makeCoordinator();
        m_coordinator->scheduleCompleteLaunch(false);
        if (entry.first == First::popover || entry.first == First::popoverClosed) {
            m_item->click();
            ASSERT_TRUE(popoverShown());
        } else {
            m_coordinator->menu()->popup(QPoint(10, 10));
            ASSERT_TRUE(m_coordinator->menu()->isVisible());
        }
        // Closed just before the launch completes, as on a busy start.
        advanceFor(m_rig.services().clock, StatusItemCoordinator::completeLaunchDelay - 100ms);
        if (entry.first == First::popoverClosed) {
            m_coordinator->mainPopoverController()->popover()->close();
            ASSERT_FALSE(popoverShown());
        }
        if (entry.first == First::menuItemChosen) {
            // As the menu runs a chosen item: closed first, then triggered.
            m_coordinator->menu()->hide();
            m_coordinator->applicationMenu().deviceManagerAction()->trigger();
        }
        advanceFor(m_rig.services().clock, 100ms);
        EXPECT_TRUE(m_coordinator->shouldHandleReopen());
        EXPECT_EQ(popoverShown(), entry.first == First::popover);
        EXPECT_EQ(m_coordinator->menu()->isVisible(), entry.first == First::menu);
        m_coordinator->menu()->hide();
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// The launch's click is no click of the person's: Ctrl held as it comes (of the shortcut that started the program, or
// in another window) switches nothing, and the popover opens.
TEST_F(StatusItemTest, HoldingCtrlAsTheLaunchCompletesOpensThePopoverAndSwitchesNothing)
{
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    m_rig.manager().start();
    makeCoordinator();
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const bool wasOn = lights.at(0)->powerOn();
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    m_coordinator->completeLaunch(false);
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(lights.at(0)->powerOn(), wasOn);
    EXPECT_EQ(lights.at(1)->powerOn(), wasOn);
    m_rig.manager().stop();
}

// Without a tray the main window takes the popover's place: opened at launch, brought back when the program is
// started again.
TEST_F(StatusItemTest, WithoutATrayTheMainWindowOpensAtLaunchAndOnReopen)
{
    m_rig.bringUpLights({"Vantor Vell"});
    // Controlled: no line above the rows.
    m_rig.manager().start();
    LumidockWindowController* window = launchedWithoutTray();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(window->window()->height(), PlainDeviceCell::rowHeight + LumidockViewController::rowSpacing +
                                              LumidockViewController::windowTopBarHeight)
        << "fitted to the light";
    EXPECT_EQ(m_coordinator->mainPopoverController(), nullptr);
    EXPECT_TRUE(window->contentViewController()->preferencesButton()->isVisibleTo(window->window()));

    window->window()->close();
    LightRig::runDeferredDeletes();
    m_coordinator->applicationShouldHandleReopen(false);
    ASSERT_NE(m_coordinator->mainWindowController(), nullptr);
    EXPECT_TRUE(m_coordinator->mainWindowController()->window()->isVisible());
    EXPECT_EQ(m_coordinator->mainWindowController()->contentViewController()->rows().size(), 1);
    m_rig.manager().stop();
}

// The first time without a tray the main window opens in the middle of the screen, later where the user left it.
TEST_F(StatusItemTest, WithoutATrayTheMainWindowOpensWhereItWasLeft)
{
    m_rig.bringUpLights({"Vantor Vell"});
    LumidockWindowController* launched = launchedWithoutTray();
    ASSERT_NE(launched, nullptr);
    QWidget* first = launched->window();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred before the window manager framed it, so within the frame's width.
    EXPECT_LE(std::abs(first->frameGeometry().center().x() - area.center().x()), 4) << "centred";

    const QPoint left = area.topLeft() + QPoint(40, 60);
    first->move(left);
    first->close();
    LightRig::runDeferredDeletes();
    m_coordinator->applicationShouldHandleReopen(false);
    ASSERT_NE(m_coordinator->mainWindowController(), nullptr);
    EXPECT_EQ(m_coordinator->mainWindowController()->window()->pos(), left);

    // The next run of the program reads it from the preferences.
    m_coordinator.reset();
    LightRig::runDeferredDeletes();
    LumidockWindowController* relaunched = launchedWithoutTray();
    ASSERT_NE(relaunched, nullptr);
    EXPECT_EQ(relaunched->window()->pos(), left);
}

// Closes the window from inside the application's event loop, where the application tells when its last window
// closed, and runs the loop until what that set off has run. (exit(), not quit(), which would close the other windows.)
void closeInEventLoop(QWidget* window)
{
    QTimer::singleShot(0, window, [window] {
        window->close();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QApplication::exec();
}

// Without a tray nothing is left to reach the program by once its last window closed: it ends, as the user's quit
// does. With a tray, with another window open, or while the launch still holds the window back, it goes on.
TEST_F(StatusItemTest, WithoutATrayClosingTheLastWindowEndsTheProgram)
{
    m_rig.bringUpLights({"Vantor Vell"});
    const struct {
        const char* name;
        bool withTray;
        bool otherWindow;
        bool quits;
    } cases[] = {
        {"without a tray", false, false, true},
        {"without a tray, another window open", false, true, false},
        {"with a tray", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(launchedToMainWindow(c.withTray), nullptr);
        QWidget other;
        if (c.otherWindow) {
            other.show();
        }
        QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
        closeInEventLoop(m_coordinator->mainWindowController()->window());
        EXPECT_EQ(m_coordinator->mainWindowController(), nullptr);
        EXPECT_EQ(quit.count(), c.quits ? 1 : 0);
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// Presses the key in the window from inside the application's event loop, and runs the loop until what that set off
// has run.
void pressInEventLoop(QWidget* window, const CloseKey& key)
{
    QTimer::singleShot(0, window, [window, &key] {
        QTest::keyClick(window->focusWidget() != nullptr ? window->focusWidget() : window, key.key, key.modifiers);
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QApplication::exec();
}

// Ctrl+W closes the main window as its close button does, and Escape does too where the program lives on in the
// tray. Without a tray closing it ends the program: Escape, pressed out of habit (twice, from a field), leaves it
// open.
TEST_F(StatusItemTest, TheCloseKeyClosesTheMainWindowAndEscapeOnlyWhereTheProgramLivesOn)
{
    m_rig.bringUpLights({"Vantor Vell"});
    const struct {
        const char* name;
        bool withTray;
        CloseKey key;
        bool closes;
    } cases[] = {
        {"Ctrl+W without a tray", false, closeKeys[1], true},
        {"Escape without a tray", false, closeKeys[0], false},
        {"Ctrl+W with a tray", true, closeKeys[1], true},
        {"Escape with a tray", true, closeKeys[0], true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LumidockWindowController* controller = launchedToMainWindow(c.withTray);
        ASSERT_NE(controller, nullptr);
        QWidget* window = controller->window();
        ASSERT_TRUE(WidgetInput::showActive(*window));
        QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
        pressInEventLoop(window, c.key);
        if (!c.closes && m_coordinator->mainWindowController() == controller) {
            pressInEventLoop(window, c.key);
        }
        if (c.closes) {
            EXPECT_EQ(m_coordinator->mainWindowController(), nullptr);
        } else {
            ASSERT_EQ(m_coordinator->mainWindowController(), controller) << "the window closed";
            EXPECT_TRUE(window->isVisible());
        }
        EXPECT_EQ(quit.count(), c.closes && !c.withTray ? 1 : 0);
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// A window closed before the launch completed (the question asked at launch, answered) ends nothing: the main
// window opens after it.
TEST_F(StatusItemTest, AWindowClosedBeforeTheLaunchCompletesEndsNothing)
{
    makeCoordinator(false);
    QWidget question;
    question.show();
    QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
    closeInEventLoop(&question);
    EXPECT_EQ(quit.count(), 0);
}

// A tray that appears while the main window is open takes the status item; the window stays open, a click brings
// it to the front, and closing it leaves the program in the tray, where the next click opens the popover.
TEST_F(StatusItemTest, ATrayAppearingLaterTakesTheStatusItemAndLeavesTheWindowOpen)
{
    m_rig.bringUpLights({"Vantor Vell"});
    LumidockWindowController* launched = launchedWithoutTray();
    ASSERT_NE(launched, nullptr);
    QWidget* window = launched->window();

    auto item = std::make_unique<FakeStatusItem>();
    FakeStatusItem* tray = item.get();
    m_coordinator->setStatusItem(std::move(item));
    EXPECT_TRUE(tray->shown);
    EXPECT_EQ(tray->contextMenu, m_coordinator->menu());
    EXPECT_TRUE(window->isVisible());

    window->showMinimized();
    tray->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized()) << "the click brings the window back";
    EXPECT_FALSE(popoverShown());

    QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
    closeInEventLoop(window);
    EXPECT_EQ(quit.count(), 0);
    LightRig::runDeferredDeletes();
    tray->click();
    EXPECT_TRUE(popoverShown());
}

// A tray that goes (its panel ends) takes the status item along: the program goes on as one started without a tray.
// The popover, which belonged to the icon, closes; the main window opens at once, also after a start at login, which
// opens nothing by itself; closing it ends the program, and a second start shows it again.
TEST_F(StatusItemTest, ATrayThatGoesLeavesTheProgramAsOneWithoutATray)
{
    m_rig.bringUpLights({"Vantor Vell"});
    for (const bool popoverOpen : {false, true}) {
        SCOPED_TRACE(popoverOpen ? "with the popover shown" : "with the popover closed");
        makeCoordinator();
        m_coordinator->completeLaunch(true);
        if (popoverOpen) {
            m_item->click();
            ASSERT_TRUE(popoverShown());
        }

        m_coordinator->setStatusItem(nullptr);
        m_item = nullptr;
        EXPECT_EQ(m_coordinator->statusItem(), nullptr);
        EXPECT_FALSE(popoverShown());
        ASSERT_NE(m_coordinator->mainWindowController(), nullptr) << "no main window";
        QWidget* window = m_coordinator->mainWindowController()->window();
        EXPECT_TRUE(window->isVisible());

        QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
        closeInEventLoop(window);
        EXPECT_EQ(quit.count(), 1) << "nothing is left to reach the program by";
        LightRig::runDeferredDeletes();
        m_coordinator->applicationShouldHandleReopen(false);
        ASSERT_NE(m_coordinator->mainWindowController(), nullptr) << "a second start shows no main window";
        EXPECT_TRUE(m_coordinator->mainWindowController()->window()->isVisible());
        EXPECT_FALSE(popoverShown());
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// Escape never ends the program: without a tray it leaves the last window open, whichever it is (the preferences,
// once the main window that opened them closed); it closes a window while another stays open, or with a tray.
TEST_F(StatusItemTest, EscapeClosesNoWindowWhoseClosingWouldEndTheProgram)
{
    for (const bool withTray : {false, true}) {
        for (const bool mainWindowStays : {false, true}) {
            SCOPED_TRACE(withTray ? "with a tray" : "without a tray");
            SCOPED_TRACE(mainWindowStays ? "beside the main window" : "alone");
            makeCoordinatorWith(servicesWithPreferences(), withTray);
            m_coordinator->completeLaunch(false);
            if (withTray && mainWindowStays) {
                QTest::mouseClick(m_coordinator->mainPopoverController()->contentViewController()->detachButton(),
                                  Qt::LeftButton);
            }
            m_coordinator->showPreferences();
            PreferencesWindow* preferences = m_coordinator->preferencesWindow();
            ASSERT_NE(preferences, nullptr);
            QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);
            ASSERT_EQ(m_coordinator->mainWindowController() != nullptr, mainWindowStays || !withTray);
            if (m_coordinator->mainWindowController() != nullptr && !mainWindowStays) {
                closeInEventLoop(m_coordinator->mainWindowController()->window());
            }
            ASSERT_TRUE(WidgetInput::showActive(*preferences));

            pressInEventLoop(preferences, closeKeys[0]);
            EXPECT_EQ(m_coordinator->preferencesWindow() == nullptr, withTray || mainWindowStays);
            EXPECT_EQ(quit.count(), 0);
            m_coordinator.reset();
            LightRig::runDeferredDeletes();
        }
    }
}

// A light's settings window may be the program's only one (opened from a firmware notification after a start without
// a tray, with no main window): there Escape leaves it open, as the program hands it the coordinator's rule; beside
// another window, or with a tray, Escape closes it. The close key closes it always.
TEST_F(StatusItemTest, EscapeLeavesASettingsWindowOpenWhereClosingItWouldEndTheProgram)
{
    LightDevice& light = *m_rig.bringUpLights({"Vantor Vell"}).first();
    const struct {
        const char* name;
        bool withTray;
        bool mainWindowOpen;
        CloseKey key;
        bool closes;
    } cases[] = {
        {"Escape alone without a tray", false, false, closeKeys[0], false},
        {"Escape beside the main window without a tray", false, true, closeKeys[0], true},
        {"Escape alone with a tray", true, false, closeKeys[0], true},
        {"Escape beside the main window with a tray", true, true, closeKeys[0], true},
        {"Ctrl+W alone without a tray", false, false, closeKeys[1], true},
    };
    HandledInput input;
    RecordingFirmwareUpdateFlow firmwareUpdates;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mainWindowOpen) {
            ASSERT_NE(launchedToMainWindow(c.withTray), nullptr);
        } else {
            makeCoordinator(c.withTray);
            // Started at login: the launch opens nothing.
            m_coordinator->completeLaunch(true);
            ASSERT_EQ(m_coordinator->mainWindowController(), nullptr);
            ASSERT_FALSE(popoverShown());
        }
        auto window = std::make_unique<LightSettingsWindowController>(LightSettingsServices{
            .interface = interfaceServices(),
            .input = input,
            .firmwareUpdates = firmwareUpdates,
            .escapeCloses = [this](const QWidget& settings) { return m_coordinator->escapeLeavesAWayIn(settings); }});
        window->settingsTabViewController()->configure(light, false);
        ASSERT_TRUE(WidgetInput::showActive(*window));
        QSignalSpy quit(m_coordinator.get(), &StatusItemCoordinator::quitRequested);

        pressInEventLoop(window.get(), c.key);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(quit.count(), c.closes && !c.withTray && !c.mainWindowOpen ? 1 : 0);
        window.reset();
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// A first start asks at launch whether to add the program to the desktop's applications. The click on the user's
// behalf waits for the answer: then the main window opens (without a tray nothing else would open it), or the
// popover with a tray.
TEST_F(StatusItemTest, TheLaunchsClickWaitsForTheLaunchQuestion)
{
    m_rig.bringUpLights({"Vantor Vell"});
    for (const bool withTray : {false, true}) {
        SCOPED_TRACE(withTray ? "with a tray" : "without a tray");
        makeCoordinator(withTray);
        auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Lumidock"), QStringLiteral("Add?"));
        question->setAttribute(Qt::WA_DeleteOnClose);
        question->open();
        m_coordinator->completeLaunch(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_coordinator->mainWindowController(), nullptr);
        EXPECT_FALSE(popoverShown());

        question->close();
        QCoreApplication::processEvents();
        if (withTray) {
            EXPECT_TRUE(popoverShown());
        } else {
            ASSERT_NE(m_coordinator->mainWindowController(), nullptr);
            EXPECT_TRUE(m_coordinator->mainWindowController()->window()->isVisible());
        }
        m_coordinator.reset();
        LightRig::runDeferredDeletes();
    }
}

// A second start while the launch's question is open shows the lights; a person who closes them again has taken the
// program in hand: answering the question brings them back no more.
TEST_F(StatusItemTest, LightsClosedWhileTheLaunchsClickWaitsStayClosed)
{
    makeCoordinator();
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Lumidock"), QStringLiteral("Add?"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->open();
    m_coordinator->completeLaunch(false);
    m_coordinator->applicationShouldHandleReopen(false);
    ASSERT_TRUE(popoverShown());
    QTest::keyClick(m_coordinator->mainPopoverController()->popover(), Qt::Key_Escape);
    ASSERT_FALSE(popoverShown());

    question->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popoverShown());
}

// "Preferences…" opens one window in front of a shown popover, which it closes; clicks on the icon do nothing until
// the window closes, and the next "Preferences…" makes a new one.
TEST_F(StatusItemTest, PreferencesOpenFromTheMenuAndHoldOffClicksWhileOpen)
{
    int shownPreferences = 0;
    const int observer = m_rig.services().notificationCenter.addObserver(
        InterfaceNotifications::willShowPreferences, nullptr, nullptr,
        [&shownPreferences](const NotificationCenter::Notification&) { ++shownPreferences; });
    makeCoordinatorWith(servicesWithPreferences());
    ASSERT_NE(m_coordinator->applicationMenu().preferencesAction(), nullptr);
    EXPECT_EQ(m_coordinator->applicationMenu().checkForUpdatesAction(), nullptr) << "no updater, no update check";
    const QList<QAction*> actions = m_coordinator->menu()->actions();
    const auto firstShown =
        std::find_if(actions.cbegin(), actions.cend(), [](QAction* a) { return a->isVisible() && !a->isSeparator(); });
    ASSERT_NE(firstShown, actions.cend());
    EXPECT_EQ(*firstShown, m_coordinator->applicationMenu().preferencesAction())
        << "without a set-up window, the preferences come first";

    m_item->click();
    ASSERT_TRUE(popoverShown());
    m_coordinator->applicationMenu().preferencesAction()->trigger();
    EXPECT_FALSE(popoverShown());
    PreferencesWindow* window = m_coordinator->preferencesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(shownPreferences, 1);

    m_item->click();
    EXPECT_FALSE(popoverShown()) << "a click while the preferences are open does nothing";
    m_coordinator->applicationMenu().preferencesAction()->trigger();
    EXPECT_EQ(m_coordinator->preferencesWindow(), window) << "the open window comes to the front";
    EXPECT_EQ(shownPreferences, 2);

    window->close();
    EXPECT_EQ(m_coordinator->preferencesWindow(), nullptr);
    LightRig::runDeferredDeletes();
    m_item->click();
    EXPECT_TRUE(popoverShown());
    m_coordinator->applicationMenu().preferencesAction()->trigger();
    EXPECT_NE(m_coordinator->preferencesWindow(), nullptr);
    m_rig.services().notificationCenter.removeObserver(observer);
}

// The program's updates as the shell drives them: a feed on loopback read by the real updater, an update manager on
// a private session bus (no notification server answers there), and the browser and the alerts recorded.
class StatusItemUpdatesTest : public StatusItemTest {
protected:
    void SetUp() override
    {
        StatusItemTest::SetUp();
        m_rig.services().defaults.preferences().setValue(DefaultsKey::automaticallyChecksForUpdates, false);
        ASSERT_TRUE(m_bus.isRunning());
        m_centre = std::make_unique<UserNotificationCenter>(m_bus.connect(QStringLiteral("program")),
                                                            QStringLiteral("Lumidock"), QStringLiteral("lumidock"));
        m_updater = std::make_unique<SoftwareUpdater>(m_feed.url().toString(), QStringLiteral("300"),
                                                      SoftwareUpdater::Services{m_rig.services().clock,
                                                                                m_rig.services().defaults.preferences(),
                                                                                [] { return QDateTime(); },
                                                                                [this](const QUrl& page) {
                                                                                    m_openedPages.append(page);
                                                                                    return true;
                                                                                }});
        m_updateManager = std::make_unique<UpdateManager>(
            UpdateManager::Services{interfaceServices(), *m_centre, m_updater.get(), QStringLiteral("Lumidock"),
                                    [] { return QDate(2026, 12, 15); },
                                    [this](bool pending) { m_item->setUpdateBadge(pending); }, [](LightDevice&) {}});
        StatusItemCoordinator::Services services = servicesSwitch();
        services.menu.updateManager = [this] { return m_updateManager.get(); };
        services.menu.updater = m_updater.get();
        makeCoordinatorWith(std::move(services));
    }

    void TearDown() override
    {
        m_coordinator.reset();
        m_updateManager.reset();
        StatusItemTest::TearDown();
    }

    ::testing::AssertionResult checkRuns(int requests)
    {
        if (!m_rig.advanceUntil([&] { return m_feed.requestCount() == requests && !m_updater->isChecking(); })) {
            return ::testing::AssertionFailure() << "the feed was asked " << m_feed.requestCount() << " times";
        }
        return ::testing::AssertionSuccess();
    }

    PrivateBus m_bus;
    FakeUpdateFeed m_feed;
    std::unique_ptr<UserNotificationCenter> m_centre;
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::unique_ptr<UpdateManager> m_updateManager;
    QList<QUrl> m_openedPages;
};

// A found update badges the icon; a click opens the popover and, 3 seconds later, lets the pending update show its
// page. Without an update manager then (the services stopped meanwhile) the click checks nothing.
TEST_F(StatusItemUpdatesTest, AClickShowsAPendingProgramUpdateThreeSecondsLater)
{
    const QString page = QStringLiteral("https://example.org/releases/4.0");
    m_feed.setReleases({{QStringLiteral("400"), QStringLiteral("4.0"), page}});
    m_updater->checkForUpdatesInBackground();
    ASSERT_TRUE(checkRuns(1));
    EXPECT_TRUE(m_item->badged);
    EXPECT_TRUE(m_openedPages.isEmpty()) << "a background check shows nothing by itself";

    m_item->click();
    EXPECT_TRUE(popoverShown());
    m_rig.services().clock.advance(StatusItemCoordinator::pendingUpdateCheckDelay - 100ms);
    EXPECT_EQ(m_feed.requestCount(), 1);
    m_rig.services().clock.advance(100ms);
    ASSERT_TRUE(checkRuns(2));
    EXPECT_EQ(m_openedPages, QList<QUrl>{QUrl(page)});

    m_item->click();
    m_updateManager.reset();
    m_rig.services().clock.advance(StatusItemCoordinator::pendingUpdateCheckDelay);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_feed.requestCount(), 2);
}

// "Check for Updates…" checks at once and shows what it finds; the user is told when there is nothing newer or the
// feed failed. It does so with the services stopped too.
TEST_F(StatusItemUpdatesTest, CheckForUpdatesShowsTheUpdateOrTellsTheOutcome)
{
    QAction* check = m_coordinator->applicationMenu().checkForUpdatesAction();
    ASSERT_NE(check, nullptr);
    const QString page = QStringLiteral("https://example.org/releases/4.0");
    struct Case {
        const char* name;
        QList<FakeUpdateFeed::Release> releases;
        int status;
        QString alert;
        QList<QUrl> opened;
    };
    const QList<Case> cases = {
        {"newer", {{QStringLiteral("400"), QStringLiteral("4.0"), page}}, 200, QString(), {QUrl(page)}},
        {"same",
         {{QStringLiteral("300"), QStringLiteral("3.0"), page}},
         200,
         QStringLiteral("You\u2019re up to date!"),
         {}},
        {"failing", {}, 500, QStringLiteral("Update Error!"), {}},
    };
    int requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_feed.setReleases(c.releases);
        m_feed.setStatus(c.status);
        m_openedPages.clear();
        const qsizetype alertsBefore = m_alerts.alerts().size();
        check->trigger();
        ASSERT_TRUE(checkRuns(++requests));
        EXPECT_EQ(m_openedPages, c.opened);
        EXPECT_FALSE(m_updateManager->canShowUpdaterPanel()) << "the permission was for this check alone";
        if (c.alert.isEmpty()) {
            EXPECT_EQ(m_alerts.alerts().size(), alertsBefore);
        } else {
            ASSERT_EQ(m_alerts.alerts().size(), alertsBefore + 1);
            EXPECT_EQ(m_alerts.alerts().constLast().alert.messageText, c.alert);
        }
    }

    // The check needs no light services: with them stopped (no update manager) it still runs and shows its find.
    m_updateManager.reset();
    m_feed.setReleases(cases.constFirst().releases);
    m_feed.setStatus(200);
    m_openedPages.clear();
    check->trigger();
    ASSERT_TRUE(checkRuns(++requests));
    EXPECT_EQ(m_openedPages, QList<QUrl>{QUrl(page)});
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
