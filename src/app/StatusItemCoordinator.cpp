#include "app/StatusItemCoordinator.h"

#include "app/StatusItem.h"
#include "app/VisibleWindows.h"
#include "app/updates/UpdateManager.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/kit/OptionModifier.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/setup/BluetoothSetupWindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <optional>
#include <utility>

namespace {

void logStatusItemEvent(const QString& name)
{
    LD_LOG(Debug, UserInterface, name);
}

} // namespace

StatusItemCoordinator::StatusItemCoordinator(Services services, std::unique_ptr<StatusItem> statusItem, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_menu(m_services.menu, static_cast<bool>(m_services.makePreferencesWindow)), m_statusItem(std::move(statusItem)),
      m_state(m_services.menu.interface.clock)
{
    connect(&m_menu, &StatusItemMenu::preferencesRequested, this, &StatusItemCoordinator::showPreferences);
    connect(&m_menu, &StatusItemMenu::addAccessoryRequested, this, &StatusItemCoordinator::showAddAccessoryView);
    connect(&m_menu, &StatusItemMenu::quitRequested, this, &StatusItemCoordinator::quitRequested);
    connect(&m_menu, &StatusItemMenu::opened, this, [this] { m_state.handle(StatusItemState::Event::menuOpened); });
    attachStatusItem();
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &StatusItemCoordinator::lastWindowClosed);
}

StatusItemCoordinator::~StatusItemCoordinator()
{
    rememberMainWindowPlacement();
    if (m_statusItem) {
        m_statusItem->hide();
    }
}

void StatusItemCoordinator::setStatusItem(std::unique_ptr<StatusItem> statusItem)
{
    const bool trayLost = m_statusItem && !statusItem;
    // The popover belongs to the icon, and goes with it.
    if (trayLost && isPopoverShown()) {
        m_mainPopoverController->togglePopover(std::nullopt);
    }
    if (m_statusItem) {
        m_statusItem->hide();
    }
    m_statusItem = std::move(statusItem);
    attachStatusItem();
    if (trayLost && m_state.handle(StatusItemState::Event::trayLost) == StatusItemState::Action::openLights) {
        statusMenuItemPerformStandardAction();
    }
}

void StatusItemCoordinator::attachStatusItem()
{
    if (m_statusItem) {
        m_statusItem->setContextMenu(m_menu.menu());
        connect(m_statusItem.get(), &StatusItem::clicked, this, &StatusItemCoordinator::statusMenuItemClicked);
        m_statusItem->show();
    }
}

void StatusItemCoordinator::setSetupWindowFactory(SetupWindowFactory factory)
{
    m_setupWindowFactory = std::move(factory);
    m_menu.setAddAccessoryOffered(static_cast<bool>(m_setupWindowFactory));
}

void StatusItemCoordinator::showAddAccessoryView()
{
    if (!m_setupWindowFactory) {
        return;
    }
    if (!m_bluetoothSetupWindowController) {
        m_bluetoothSetupWindowController.reset(m_setupWindowFactory().release());
        BluetoothSetupWindowController* window = m_bluetoothSetupWindowController.get();
        connect(window, &BluetoothSetupWindowController::bluetoothSetupWindowControllerDidCancel, this,
                &StatusItemCoordinator::bluetoothSetupWindowControllerDidCancel);
        window->addAction(m_menu.quitAction());
        window->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    m_bluetoothSetupWindowController->show();
    m_bluetoothSetupWindowController->raise();
    m_bluetoothSetupWindowController->activateWindow();
}

void StatusItemCoordinator::bluetoothSetupWindowControllerDidCancel()
{
    m_bluetoothSetupWindowController.reset();
    // Not where the window closed for the person's quit.
    if (m_state.handle(StatusItemState::Event::setupEnded) == StatusItemState::Action::openLights) {
        statusMenuItemPerformStandardAction();
    }
}

bool StatusItemCoordinator::closeWindowsToQuit()
{
    m_state.handle(StatusItemState::Event::quitStarted);
    if (!VisibleWindows::closeAll()) {
        m_state.handle(StatusItemState::Event::quitRefused);
        return false;
    }
    return true;
}

void StatusItemCoordinator::statusMenuItemClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const StatusItemState::Action action = m_state.handle(StatusItemState::Event::iconClicked);
    // While the lights are not controlled the switch would go nowhere: the click shows the lights instead, with
    // the line that says why they cannot be changed.
    if ((OptionModifier::isHeld(modifiers) || button == Qt::MiddleButton) &&
        m_services.menu.interface.deviceManager.isStarted()) {
        m_services.menu.interface.deviceManager.togglePowerForAllDevices();
        return;
    }
    plainClick(action);
}

void StatusItemCoordinator::plainClick(StatusItemState::Action action)
{
    // A modal window (a light's settings, a question) holds the program: the popover cannot open under it. It comes
    // to the front, where it may have gone behind other programs' windows.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (m_preferencesWindow) {
        return;
    }
    // Not the click whose press closed the popover.
    if (action == StatusItemState::Action::openLights) {
        statusMenuItemPerformStandardAction();
    }
    // The update manager of that moment: the services may have stopped or started again meanwhile.
    m_services.menu.interface.clock.singleShot(pendingUpdateCheckDelay, this, [this] {
        if (UpdateManager* updates = m_services.menu.updateManager ? m_services.menu.updateManager() : nullptr) {
            updates->checkForUpdatesIfPending();
        }
    });
}

void StatusItemCoordinator::statusMenuItemPerformStandardAction()
{
    logStatusItemEvent(QStringLiteral("statusMenuItemPerformStandardAction(_:)"));
    if (m_mainWindowController) {
        m_mainWindowController->showWindow();
        return;
    }
    if (!m_statusItem) {
        openMainWindow();
        return;
    }
    // While the set-up runs, its window comes forward in place of the lights.
    if (m_bluetoothSetupWindowController && !isPopoverShown()) {
        logStatusItemEvent(QStringLiteral("Show Bluetooth WiFi Setup Window"));
        showAddAccessoryView();
        return;
    }
    if (!m_mainPopoverController) {
        m_mainPopoverController.reset(new LumidockMainPopoverController(m_services.menu.interface.deviceManager));
        m_mainPopoverController->setWindowCoordinator(this);
        m_mainPopoverController->setPreferencesMenu(m_menu.menu());
        m_mainPopoverController->setAddAccessoryAction(m_menu.addAccessoryActionIfOffered());
        m_mainPopoverController->setCellMaker(m_cellMaker);
        m_services.menu.interface.deviceManager.addClient(*m_mainPopoverController);
    }
    m_mainPopoverController->togglePopover(PopoverAnchor{m_statusItem->geometry(), m_statusItem->clickPlace()});
}

void StatusItemCoordinator::openMainWindow()
{
    auto controller = makeMainWindowController();
    if (!controller) {
        return;
    }
    LumidockWindowController* window = controller.get();
    mainWindowControllerDidOpen(std::move(controller));
    std::optional<QRect> placement;
    if (const QVariantList frame = m_services.menu.interface.preferences.value(DefaultsKey::mainWindowFrame).toList();
        frame.size() == 4) {
        placement = QRect(frame.at(0).toInt(), frame.at(1).toInt(), frame.at(2).toInt(), frame.at(3).toInt());
    }
    window->place(placement);
    // Fitted to the lights, as the popover would have been.
    window->zoom();
    window->showWindow();
}

void StatusItemCoordinator::rememberMainWindowPlacement()
{
    if (!m_mainWindowController || !m_mainWindowController->window()->isVisible()) {
        return;
    }
    const QRect placement = m_mainWindowController->placement();
    m_services.menu.interface.preferences.setValue(
        DefaultsKey::mainWindowFrame,
        QVariantList{placement.x(), placement.y(), placement.width(), placement.height()});
}

void StatusItemCoordinator::scheduleCompleteLaunch(bool launchedAsLoginItem)
{
    m_services.menu.interface.clock.singleShot(completeLaunchDelay, this,
                                               [this, launchedAsLoginItem] { completeLaunch(launchedAsLoginItem); });
}

void StatusItemCoordinator::completeLaunch(bool launchedAsLoginItem)
{
    logStatusItemEvent(QStringLiteral("completeLaunch(launchedAsLoginItem:) %1")
                           .arg(launchedAsLoginItem ? QStringLiteral("YES") : QStringLiteral("NO")));
    const StatusItemState::Action action = m_state.handle(
        launchedAsLoginItem ? StatusItemState::Event::launchCompletedAtLogin : StatusItemState::Event::launchCompleted);
    if (action == StatusItemState::Action::waitForModalWindows) {
        ModalSession::afterModalWindows(this, [this] { launchClickDue(); });
    }
}

void StatusItemCoordinator::launchClickDue()
{
    // A question asked at launch (the offer to add the program to the desktop's applications) is modal, and a click
    // does nothing while it is open: the click waited for its answer. Without a tray nothing else would open the
    // window. A popover shown now (a second start opened it) stays: the click would close it.
    // No key is part of that click: one held now (Ctrl of the shortcut that started the program, or Ctrl in another
    // window) is no gesture at this program.
    if (m_state.handle(StatusItemState::Event::launchClickDue) == StatusItemState::Action::openLights &&
        !isPopoverShown()) {
        plainClick(StatusItemState::Action::openLights);
    }
}

bool StatusItemCoordinator::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (m_state.handle(StatusItemState::Event::reopenRequested) == StatusItemState::Action::openLights &&
        !m_bluetoothSetupWindowController && !hasVisibleWindows && !isPopoverShown()) {
        statusMenuItemPerformStandardAction();
    }
    return true;
}

bool StatusItemCoordinator::isPopoverShown() const
{
    return m_mainPopoverController && m_mainPopoverController->isShown();
}

void StatusItemCoordinator::showPreferences()
{
    if (!m_preferencesWindow && m_services.makePreferencesWindow) {
        m_preferencesWindow.reset(m_services.makePreferencesWindow().release());
        connect(m_preferencesWindow.get(), &PreferencesWindow::windowWillClose, this,
                &StatusItemCoordinator::preferencesWindowWillClose);
        m_preferencesWindow->addAction(m_menu.quitAction());
        m_preferencesWindow->setEscapeCloses(
            [this, window = m_preferencesWindow.get()] { return escapeLeavesAWayIn(*window); });
    }
    if (!m_preferencesWindow) {
        return;
    }
    // Closed first: a popup closes anyway once another window comes to the front.
    if (isPopoverShown()) {
        m_mainPopoverController->togglePopover(std::nullopt);
    }
    m_services.menu.interface.notificationCenter.post(InterfaceNotifications::willShowPreferences);
    m_preferencesWindow->showWindow();
}

void StatusItemCoordinator::preferencesWindowWillClose()
{
    if (!m_preferencesWindow) {
        return;
    }
    m_preferencesWindow->disconnect(this);
    m_preferencesWindow.reset();
}

std::unique_ptr<LumidockWindowController> StatusItemCoordinator::makeMainWindowController()
{
    auto controller = std::make_unique<LumidockWindowController>(m_services.menu.interface.deviceManager);
    controller->contentViewController()->setPreferencesMenu(m_menu.menu());
    controller->contentViewController()->setAddAccessoryAction(m_menu.addAccessoryActionIfOffered());
    if (m_cellMaker) {
        controller->contentViewController()->setCellMaker(m_cellMaker);
    }
    return controller;
}

void StatusItemCoordinator::mainWindowControllerDidOpen(std::unique_ptr<LumidockWindowController> controller)
{
    m_mainWindowController.reset(controller.release());
    m_mainWindowController->setEscapeCloses(
        [this, window = m_mainWindowController->window()] { return escapeLeavesAWayIn(*window); });
    connect(m_mainWindowController.get(), &LumidockWindowController::windowWillClose, this,
            &StatusItemCoordinator::mainWindowWillClose);
    m_services.menu.interface.deviceManager.addClient(*m_mainWindowController);
}

bool StatusItemCoordinator::escapeLeavesAWayIn(const QWidget& window) const
{
    if (m_statusItem) {
        return true;
    }
    QList<QWidget*> others = QApplication::topLevelWidgets();
    others.removeIf([&window](const QWidget* other) { return other == &window; });
    return VisibleWindows::anyOpen(others);
}

void StatusItemCoordinator::popoverDidClose(PopoverCloseReason reason)
{
    if (m_mainPopoverController) {
        m_services.menu.interface.deviceManager.removeClient(*m_mainPopoverController);
    }
    const std::optional<PopoverWindow::Press> press =
        m_mainPopoverController ? m_mainPopoverController->closingPress() : std::nullopt;
    // Qt's pop-up takes every press while it shows, also one on the icon (an X11 tray's is a window of the program's
    // own, a tray over D-Bus is another program's): the icon hears nothing of it. A tray over D-Bus tells nothing of
    // where the icon is before its first click.
    const bool menuPress =
        press && press->button == Qt::RightButton && m_statusItem && m_statusItem->isOnIcon(press->globalPosition);
    StatusItemState::Event event = StatusItemState::Event::popoverClosed;
    if (menuPress) {
        event = StatusItemState::Event::popoverClosedByMenuPress;
    } else if (reason == PopoverCloseReason::pressElsewhere) {
        event = StatusItemState::Event::popoverClosedByPress;
    }
    // The click place told where the icon was for this popover only: a later press there is another item's.
    if (!menuPress && m_statusItem) {
        m_statusItem->forgetClickPlace();
    }
    if (m_state.handle(event) == StatusItemState::Action::openMenu) {
        // Once the pop-up has let go of the mouse, as the tray opens the menu on the press.
        QMetaObject::invokeMethod(
            m_menu.menu(), [menu = m_menu.menu(), at = press->globalPosition] { menu->popup(at); },
            Qt::QueuedConnection);
    }
    if (reason == PopoverCloseReason::detachToWindow && m_mainWindowController) {
        m_mainWindowController->showWindow();
    }
    m_mainPopoverController.reset();
}

void StatusItemCoordinator::mainWindowWillClose()
{
    if (!m_mainWindowController) {
        return;
    }
    rememberMainWindowPlacement();
    m_mainWindowController->disconnect(this);
    m_services.menu.interface.deviceManager.removeClient(*m_mainWindowController);
    m_mainWindowController.reset();
}

void StatusItemCoordinator::lastWindowClosed()
{
    // Decided from the event loop: a window may open meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_state.handle(StatusItemState::Event::lastWindowClosed) == StatusItemState::Action::endProgram &&
                !m_statusItem && !VisibleWindows::anyOpen(QApplication::topLevelWidgets())) {
                emit quitRequested();
            }
        },
        Qt::QueuedConnection);
}
