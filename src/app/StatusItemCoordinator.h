#pragma once

#include "app/StatusItemMenu.h"
#include "app/StatusItemState.h"
#include "ui/devicelist/DeviceCellMaker.h"
#include "ui/devicelist/LumidockWindowCoordinator.h"
#include "ui/kit/ModalSession.h"
#include "ui/presentation/InterfaceServices.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class BluetoothSetupWindowController;
class LumidockMainPopoverController;
class LumidockWindowController;
class PreferencesWindow;
class QMenu;
class QWidget;
class StatusItem;

// What the application does with its status item and its windows: a click on the icon opens the popover with the
// lights (or brings the main window the popover became to the front), a click with the option modifier held
// (OptionModifier: Ctrl, or Alt) or with the middle button switches all lights while they are controlled. It owns
// the application's menu (StatusItemMenu, on the icon's right click and behind the list's menu button) and opens the
// windows the menu asks for (the preferences, the set-up of a new light); the menu's quit key (Ctrl+Q) works in every
// window it opens. It is the popover's window coordinator:
// it makes the main window when the popover is detached and keeps it until it closes. While a modal window (a light's
// settings) is open a click on the icon brings it to the front, and while the preferences window is open it does
// nothing; a click that opens the popover lets a program update that is pending show itself a few seconds later.
//
// Where the desktop has no tray there is no status item: the main window takes the popover's place, opened at
// launch (where the user left it last, at first in the middle of the screen) and shown again when the program is
// started again; closing the program's last window ends the program, as nothing would be left to reach it by (Escape
// closes no window whose closing would). A tray that appears later takes the status item, and the program lives in
// the tray from then on; a tray that goes takes it along, and the program is again one without a tray.
//
// Main thread only.
class StatusItemCoordinator final : public QObject, public LumidockWindowCoordinator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusItemCoordinator)

public:
    // The first click on the user's behalf follows the launch by this much.
    static constexpr std::chrono::milliseconds completeLaunchDelay{300};

    // After a click on the icon, the pending-update check waits this much.
    static constexpr std::chrono::seconds pendingUpdateCheckDelay{3};

    // What the menu needs, whose interface's services the coordinator uses too (the manager whose lights the lists
    // show, the clock of the delayed clicks and checks, the store of the main window's place, the centre where
    // "willShowPreferences" is posted), as it does the update manager a click tells to show a pending update; and
    // what makes the preferences window. Each outlives the coordinator.
    struct Services {
        StatusItemMenu::Services menu;
        // Makes the preferences window; none: no "Preferences…" in the menu.
        std::function<std::unique_ptr<PreferencesWindow>()> makePreferencesWindow = {};
    };

    // A click on the icon that a popover saw first, as a click elsewhere, within this much after it closed the
    // popover, only closed it.
    static constexpr std::chrono::milliseconds closingClickSpan = StatusItemState::closingClickSpan;

    // A null status item: the desktop has no tray. The status item is shown at once, carrying the menu.
    StatusItemCoordinator(Services services, std::unique_ptr<StatusItem> statusItem, QObject* parent = nullptr);
    ~StatusItemCoordinator() override;

    // The rows of every list made from now on.
    void setCellMaker(DeviceCellMaker maker) { m_cellMaker = std::move(maker); }

    // Makes a fresh Bluetooth set-up window.
    using SetupWindowFactory = std::function<std::unique_ptr<BluetoothSetupWindowController>()>;
    // From now on the menu and the lists made later offer "Add Accessory…".
    void setSetupWindowFactory(SetupWindowFactory factory);
    // The set-up window, while the set-up runs.
    BluetoothSetupWindowController* bluetoothSetupWindowController() const
    {
        return m_bluetoothSetupWindowController.get();
    }
    // Shows the set-up window, made centred on the first request; a later request shows the same window in
    // whatever step it is.
    void showAddAccessoryView();
    // The set-up ended, whichever way: the window is let go (the next request makes a fresh one) and the standard
    // action brings the lights back, unless the window closed for the person's quit.
    void bluetoothSetupWindowControllerDidCancel();

    // The person's quit: asks every window to close (VisibleWindows::closeAll()); what closes on the way opens
    // nothing in its place, and from then on nothing opens. False when a window refused: the program goes on, in the
    // person's hands.
    bool closeWindowsToQuit();

    StatusItem* statusItem() const { return m_statusItem.get(); }
    // Whether the program can still be reached once Escape closed the window: through its status item, or another
    // window open. Escape never ends the program; the program's windows ask this before Escape closes them.
    bool escapeLeavesAWayIn(const QWidget& window) const;
    // A tray appeared after the launch: the status item goes into it, carrying the menu, and the program lives in the
    // tray from now on. A main window open now stays open. A null status item: the tray went, and the program goes on
    // as one started without a tray (the popover closes, the main window opens, and a second start shows it).
    void setStatusItem(std::unique_ptr<StatusItem> statusItem);
    LumidockMainPopoverController* mainPopoverController() const { return m_mainPopoverController.get(); }
    LumidockWindowController* mainWindowController() const { return m_mainWindowController.get(); }
    QMenu* menu() const { return m_menu.menu(); }
    StatusItemMenu& applicationMenu() { return m_menu; }
    bool shouldHandleReopen() const { return m_state.isLaunchComplete(); }

    // A click on the status item. With the option modifier or the middle button, while the device manager runs:
    // all lights switch. Otherwise a modal window open comes to the front; else, unless the preferences window is open
    // or the click only closed the popover (closingClickSpan), the standard action, and 3 seconds later the
    // pending-update check of the update manager there is then.
    void statusMenuItemClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Brings the main window to the front when there is one; otherwise toggles the popover at the status item, or,
    // without a tray, opens the main window.
    void statusMenuItemPerformStandardAction();

    // Schedules completeLaunch().
    void scheduleCompleteLaunch(bool launchedAsLoginItem);
    // From now on reopen requests are answered; unless the program was started at login, a click on the user's
    // behalf (with no key held) opens the popover, or the main window without a tray: at once, or once a
    // modal question open now is answered; not once the person has taken the program in hand (StatusItemState).
    void completeLaunch(bool launchedAsLoginItem);
    // The program was started again: once the launch is complete, with no window showing and no popover shown,
    // the standard action. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // Opens the preferences window (or brings the open one to the front), closing a shown popover.
    void showPreferences();
    // The preferences window is closing: it is let go.
    void preferencesWindowWillClose();
    PreferencesWindow* preferencesWindow() const { return m_preferencesWindow.get(); }
    // LumidockWindowCoordinator
    std::unique_ptr<LumidockWindowController> makeMainWindowController() override;
    void mainWindowControllerDidOpen(std::unique_ptr<LumidockWindowController> controller) override;
    void popoverDidClose(PopoverCloseReason reason) override;

    // The main window is closing: where it was is kept for the next time it opens without a tray, and it is let go.
    void mainWindowWillClose();
    // The program's last open window closed: without a tray, once the launch is complete, the program ends (a quit
    // request), unless a window opened meanwhile.
    void lastWindowClosed();

signals:
    // The user chose to quit.
    void quitRequested();

private:
    void attachStatusItem();
    // Opens the main window in place of the popover where the desktop has no tray.
    void openMainWindow();
    void rememberMainWindowPlacement();
    // The launch's own click, once no modal window holds the program.
    void launchClickDue();
    // A click on the icon with no key held, the person's or the launch's; one that only closed the popover opens
    // nothing.
    void plainClick(StatusItemState::Action action);
    bool isPopoverShown() const;

    const Services m_services;
    StatusItemMenu m_menu;
    SetupWindowFactory m_setupWindowFactory;
    std::unique_ptr<StatusItem> m_statusItem;
    DeviceCellMaker m_cellMaker;
    // Released later when let go: each may be the one whose callback lets it go, or hold a row whose question is
    // open.
    ModalSession::Owned<LumidockMainPopoverController> m_mainPopoverController;
    ModalSession::Owned<LumidockWindowController> m_mainWindowController;
    ModalSession::Owned<BluetoothSetupWindowController> m_bluetoothSetupWindowController;
    ModalSession::Owned<PreferencesWindow> m_preferencesWindow;
    StatusItemState m_state;
};
