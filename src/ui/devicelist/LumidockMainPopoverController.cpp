/*
 * Opens and closes the main popover, places it by the icon or the click, and can turn it into a
 * window of its own. A toggle builds a fresh popover and content, handing over the menu, action
 * and row maker remembered here. Closing runs through the popover's closed signal, which settles
 * the reason and then calls popoverWillClose and popoverDidClose in that order. A detach prepares
 * its window and sets the reason before it closes, since the signal's handler reads both.
 */
#include "ui/devicelist/LumidockMainPopoverController.h"

#include "devices/manager/DeviceManager.h"
#include "foundation/logging/Logger.h"
#include "platform/NotificationCenter.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/PopoverPlacement.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/kit/ModalSession.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString toggleName = QStringLiteral("togglePopover(_:)");

// The operation replaces %1 in the format, giving for example "togglePopover(_:) Create Popover".
void logFlow(const QString& format, const QString& operation)
{
    LD_LOG(Debug, UserInterface, format.arg(operation));
}

// The icon's centre decides first, then the click, then the primary screen. An icon 24 wide at x =
// 1910 has its centre at 1921, so it counts for a screen that begins at 1920. The result may still
// be null when there is no screen at all.
QScreen* screenFor(const std::optional<QRect>& icon, const std::optional<QPoint>& clickPlace)
{
    if (icon && !icon->isEmpty()) {
        if (QScreen* screen = QGuiApplication::screenAt(icon->center())) {
            return screen;
        }
    }
    if (clickPlace) {
        if (QScreen* screen = QGuiApplication::screenAt(*clickPlace)) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

LumidockMainPopoverController::LumidockMainPopoverController(DeviceManager& manager, QObject* parent)
    : QObject(parent), m_manager(manager)
{
}

LumidockMainPopoverController::~LumidockMainPopoverController()
{
    // togglePopover makes the popover without a parent, so this controller has to let go of it
    // itself.
    if (m_popover) {
        // Closing now would call back into an object that is going; hidden, it goes the way a closed popover goes.
        m_popover->disconnect(this);
        m_popover->hide();
        ModalSession::deleteLater(m_popover);
    }
}

void LumidockMainPopoverController::setPreferencesMenu(QMenu* menu)
{
    // Kept for popovers made later as well as handed to the content there is now.
    m_preferencesMenu = menu;
    if (m_content) {
        m_content->setPreferencesMenu(menu);
    }
}

void LumidockMainPopoverController::setAddAccessoryAction(QAction* action)
{
    m_addAccessoryAction = action;
    if (m_content) {
        m_content->setAddAccessoryAction(action);
    }
}

void LumidockMainPopoverController::setCellMaker(DeviceCellMaker maker)
{
    m_cellMaker = std::move(maker);
    // An empty maker is remembered but not passed on: the present content keeps its rows, and the
    // next one gets no maker from here.
    if (m_content && m_cellMaker) {
        m_content->setCellMaker(m_cellMaker);
    }
}

PopoverWindow* LumidockMainPopoverController::popover() const
{
    return m_popover;
}

LumidockViewController* LumidockMainPopoverController::contentViewController() const
{
    return m_content;
}

bool LumidockMainPopoverController::isShown() const
{
    // A popover that exists but is hidden counts as not shown, so the next toggle replaces it.
    return m_popover && m_popover->isVisible();
}

// Without a sender the popover is built but stays hidden, and a further toggle discards it and
// builds another.
void LumidockMainPopoverController::togglePopover(const std::optional<PopoverAnchor>& sender)
{
    if (isShown()) {
        logFlow(QStringLiteral("%1 Close Popover"), toggleName);
        // Closing is synchronous: the popover is gone when this returns.
        m_popover->close();
    } else {
        if (m_popover) {
            // Disconnected first, so that a late closed signal from the old popover cannot run the
            // handler that clears the pointers to the new one.
            m_popover->disconnect(this);
            ModalSession::deleteLater(m_popover);
        }
        auto* popover = new PopoverWindow;
        auto* content = new LumidockViewController(m_manager, popover);
        content->setPopoverController(this);
        content->setPreferencesMenu(m_preferencesMenu);
        content->setAddAccessoryAction(m_addAccessoryAction);
        if (m_cellMaker) {
            content->setCellMaker(m_cellMaker);
        }
        auto* layout = new QVBoxLayout(popover);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        connect(content, &LumidockViewController::detachRequested, this, &LumidockMainPopoverController::detach);
        connect(popover, &PopoverWindow::closed, this, [this, popover] {
            // A press elsewhere counts only where no other reason was set: a detach keeps
            // detachToWindow whatever the popover reports.
            const PopoverCloseReason reason =
                m_closeReason == PopoverCloseReason::standard && popover->closedByPressElsewhere()
                    ? PopoverCloseReason::pressElsewhere
                    : m_closeReason;
            // The members are settled before the two calls below, because the coordinator reached
            // by the last one may delete this controller. The reset also keeps a detach's reason
            // from reaching the next close.
            m_closeReason = PopoverCloseReason::standard;
            m_closingPress = reason == PopoverCloseReason::pressElsewhere ? popover->closingPress() : std::nullopt;
            popoverWillClose(reason);
            popoverDidClose(reason);
        });
        logFlow(QStringLiteral("%1 Create Popover"), toggleName);
        // Posted before the new popover is stored and shown, so an observer that asks isShown()
        // still gets false.
        m_manager.services().notificationCenter.post(InterfaceNotifications::willOpenMainPopover);
        m_popover = popover;
        m_content = content;
    }
    if (m_popover && sender) {
        logFlow(QStringLiteral("%1 Show Popover"), toggleName);
        // The size must be settled first, as the placement is worked out from it.
        m_popover->adjustSize();
        // An empty geometry is turned into none, which leaves the click to place the popover.
        const std::optional<QRect> icon =
            sender->iconGeometry.isEmpty() ? std::nullopt : std::optional<QRect>(sender->iconGeometry);
        const QScreen* screen = screenFor(icon, sender->clickPlace);
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
        m_popover->move(PopoverPlacement::topLeft(m_popover->size(), icon, sender->clickPlace, area,
                                                  screen != nullptr ? screen->geometry() : QRect()));
        m_popover->show();
        m_popover->activateWindow();
        m_content->focusFirstControl();
    }
}

void LumidockMainPopoverController::detach()
{
    if (!isShown()) {
        return;
    }
    // The window is made while the popover is still open, because it takes over the popover's
    // size. If none can be made, the popover simply stays open.
    m_lastDetatchedWindowController = detachableWindow();
    if (!m_lastDetatchedWindowController) {
        return;
    }
    // Set before close(), which runs the closed handler before it returns.
    m_closeReason = PopoverCloseReason::detachToWindow;
    m_popover->close();
}

std::unique_ptr<LumidockWindowController> LumidockMainPopoverController::detachableWindow()
{
    logFlow(QStringLiteral("%1"), QStringLiteral("detachableWindow(for:)"));
    if (m_windowCoordinator == nullptr) {
        return nullptr;
    }
    std::unique_ptr<LumidockWindowController> controller = m_windowCoordinator->makeMainWindowController();
    if (!controller || controller->window() == nullptr || controller->contentViewController() == nullptr) {
        return nullptr;
    }
    // Relies on a live popover, which detach() has checked through isShown().
    controller->window()->resize(m_popover->size());
    return controller;
}

void LumidockMainPopoverController::popoverWillClose(PopoverCloseReason reason)
{
    logFlow(QStringLiteral("%1"), QStringLiteral("popoverWillClose(_:)"));
    // Taken out of the member whatever the reason, so a prepared window never waits for a later
    // close. If it is not handed to the coordinator, it is destroyed when this method returns.
    auto controller = std::move(m_lastDetatchedWindowController);
    if (reason == PopoverCloseReason::detachToWindow && controller && m_windowCoordinator != nullptr) {
        m_windowCoordinator->mainWindowControllerDidOpen(std::move(controller));
    }
}

void LumidockMainPopoverController::popoverDidClose(PopoverCloseReason reason)
{
    logFlow(QStringLiteral("%1"), QStringLiteral("popoverDidClose(_:)"));
    if (m_popover) {
        m_popover->disconnect(this);
        // Not while a question asked from one of its rows is open: the row goes on once it is answered.
        ModalSession::deleteLater(m_popover);
    }
    // Cleared before the coordinator is told, so that it finds isShown() false and a toggle from
    // there starts afresh.
    m_popover = nullptr;
    m_content = nullptr;
    // Last: the coordinator may let go of this controller.
    if (m_windowCoordinator != nullptr) {
        m_windowCoordinator->popoverDidClose(reason);
    }
}

// Which light came or went makes no difference here: connecting and disconnecting pass the same
// request to the content.
void LumidockMainPopoverController::deviceDidConnect(LightDevice*)
{
    refreshContent();
}

void LumidockMainPopoverController::deviceDidDisconnect(LightDevice*)
{
    refreshContent();
}

void LumidockMainPopoverController::refreshContent()
{
    // Without a popover there is nothing to refresh; the next one is built with new content
    // anyway.
    if (m_content) {
        m_content->updateViewConstraints();
    }
}
