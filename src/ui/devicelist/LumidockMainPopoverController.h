#pragma once

#include "devices/manager/DeviceManagerClient.h"
#include "ui/devicelist/DeviceCellMaker.h"
#include "ui/devicelist/LumidockWindowCoordinator.h"
#include "ui/devicelist/PopoverWindow.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class DeviceManager;
class LumidockViewController;
class LumidockWindowController;
class QMenu;

// Where the status item is: the place of its icon, empty when the tray does not tell it; and then the place its icon
// was last clicked from, none before a click.
struct PopoverAnchor final {
    QRect iconGeometry;
    std::optional<QPoint> clickPlace = std::nullopt;
};

// Owns the popover with the list of lights. Closed (no popover) -> togglePopover() with an anchor -> shown, a new
// popover with a new list each time -> closed again by a second toggle, a click elsewhere, Escape, or detaching.
// Detaching (the list's detach button) asks the coordinator for a main window of the popover's size, hands it to the
// coordinator and closes the popover, which the coordinator then shows as the main window.
//
// A device-manager client that needs the lights polled while the popover shows. Main thread only.
class LumidockMainPopoverController final : public QObject, public DeviceManagerClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockMainPopoverController)

public:
    // The manager outlives the controller.
    explicit LumidockMainPopoverController(DeviceManager& manager, QObject* parent = nullptr);
    ~LumidockMainPopoverController() override;

    // Not owned: the coordinator outlives the popovers it makes.
    LumidockWindowCoordinator* windowCoordinator() const { return m_windowCoordinator; }
    void setWindowCoordinator(LumidockWindowCoordinator* coordinator) { m_windowCoordinator = coordinator; }
    // Handed to every list this controller shows.
    void setPreferencesMenu(QMenu* menu);
    // The action behind the list's add button.
    void setAddAccessoryAction(QAction* action);
    void setCellMaker(DeviceCellMaker maker);

    // Closes a shown popover. Otherwise makes a new one and, given an anchor, shows it there; without an anchor
    // (another window closing the popover) nothing is shown. Posts InterfaceNotifications::willOpenMainPopover for
    // every new popover.
    void togglePopover(const std::optional<PopoverAnchor>& sender);
    // The popover's window while it exists.
    PopoverWindow* popover() const;
    bool isShown() const;
    // The press outside the popover that closed it last; none when it closed another way. Told to the coordinator
    // with the close, whose popover is gone by then.
    const std::optional<PopoverWindow::Press>& closingPress() const { return m_closingPress; }
    LumidockViewController* contentViewController() const;

    // Makes the popover the main window: the coordinator makes a window of the popover's size and keeps it, and the
    // popover closes. Nothing happens without a coordinator, a window or a shown popover.
    void detach();

    bool needsDeviceUpdates() const override { return isShown(); }
    void deviceDidConnect(LightDevice* device) override;
    void deviceDidDisconnect(LightDevice* device) override;

private:
    std::unique_ptr<LumidockWindowController> detachableWindow();
    void popoverWillClose(PopoverCloseReason reason);
    void popoverDidClose(PopoverCloseReason reason);
    void refreshContent();

    DeviceManager& m_manager;
    LumidockWindowCoordinator* m_windowCoordinator = nullptr;
    QPointer<QMenu> m_preferencesMenu;
    QPointer<QAction> m_addAccessoryAction;
    DeviceCellMaker m_cellMaker;
    QPointer<PopoverWindow> m_popover;
    QPointer<LumidockViewController> m_content;
    // Between making the main window and handing it to the coordinator as the popover closes.
    std::unique_ptr<LumidockWindowController> m_lastDetatchedWindowController;
    PopoverCloseReason m_closeReason = PopoverCloseReason::standard;
    std::optional<PopoverWindow::Press> m_closingPress;
};
