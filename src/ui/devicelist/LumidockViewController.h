#pragma once

#include "devices/manager/DeviceOrder.h"
#include "ui/devicelist/DeviceCellMaker.h"
#include "ui/devicelist/LightRowList.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DeviceManager;
class LightDevice;
class LumidockMainPopoverController;
class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;
class RowStack;
class TableCellView;
class VerticalOnlyScrollView;

// The content of the popover and of the main window: a top bar with the main power button, then one row per visible
// light in the order of the manager's sort descriptors (by name), or a help box while no light is visible.
//
// In the popover the list is exactly as high as its first four rows (each light's row at the height its cell maker
// gives it), so the popover grows with the lights and the rest scrolls; with no light it keeps 300 px for the help
// box. In the main window the list takes what the window gives it.
//
// Rows come from the cell maker, which picks the row for each light, and are kept while their light stays visible;
// their order and the keyboard's way through them are the row list's (LightRowList), after the top bar. The list
// follows the manager's list of lights and, through its owner, the lights that connect, disconnect, hide or show.
//
// While the manager is stopped ("Find and Control Lights" is off) nothing the list shows reaches a light: the rows
// and the main power button are disabled and a line under the top bar says so, so that nobody switches a light that
// only seems to switch.
class LumidockViewController final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockViewController)

public:
    // The space between two rows, counted below every row.
    static constexpr int rowSpacing = 2;
    // Heights with no light: the popover's list (the help box), the main window.
    static constexpr int emptyPopoverTableHeight = 300;
    static constexpr int emptyWindowHeight = 340;
    // What the main window needs besides its rows: the top bar.
    static constexpr int windowTopBarHeight = 40;
    static constexpr int powerImageSize = 20;

    // The manager outlives the controller. Rows are plain until a cell maker is set.
    explicit LumidockViewController(DeviceManager& manager, QWidget* parent = nullptr);
    ~LumidockViewController() override;

    DeviceManager& deviceManager() const { return m_manager; }

    // Rebuilds every row with the maker.
    void setCellMaker(DeviceCellMaker maker);

    // Set by the popover whose content this is; null in the main window. In the popover the list has its fixed
    // height and the top bar offers to detach the popover into the main window.
    LumidockMainPopoverController* popoverController() const;
    void setPopoverController(LumidockMainPopoverController* controller);

    // The application's menu behind the top bar's menu button; without one the button is hidden. The keys of its
    // items work in the list's window.
    void setPreferencesMenu(QMenu* menu);
    // Pops the menu up under the middle of the menu button.
    void preferencesIconClicked();
    // The application's action that adds a new light, behind the top bar's add button; without one the button is
    // hidden.
    void setAddAccessoryAction(QAction* action);

    // Shown only while more than one light is visible.
    bool shouldDisplayMainPowerButton() const;
    QString mainPowerButtonToolTip() const;
    // The power symbol in the button's text colour, read from its palette whenever it is drawn, while a click would
    // switch the lights on; on a white plate, in dark grey, while it would switch them off. Null when the symbol is
    // missing.
    static QIcon mainPowerButtonIcon(bool lightsMostlyOn, const QWidget* button);
    void updateMainPowerButtonImage();
    // The main power button's action: switches all visible lights on, or off when more than half are on.
    void toggleAllDevices();

    // Puts the keyboard focus on the first light's first control (its power switch), or without a light on the top
    // bar's first control: where a person starts in the list. A light that comes later takes the focus from the top
    // bar, unless the person has moved it meanwhile.
    void focusFirstControl();

    // Takes the manager's visible lights afresh, then shows the help box or the rows and sizes the list.
    void updateViewConstraints();
    void updateHelpBoxVisibility();
    void updateTableViewHeight();
    // Enables the rows and the main power button while the manager controls the lights, and shows the line that
    // says otherwise.
    void updateLightControl();
    // The height of the first four rows with their spacing, each as high as the cell maker says (plus, for the window,
    // the top bar and the line that says light control is off, while it shows); with no light, or none of the first
    // four rows counted, 300 for the popover and 340 for the window.
    int tableHeight(bool forWindow) const;
    // The height of the line that says light control is off, at the list's width, while light control is off; else 0.
    int lightControlNoticeHeight() const;

    // The row for the row index of the visible lights in their sorted order, as the cell maker picks it for the light,
    // which learns whether it is the last; the maker's empty row for an index outside the list (the list may change
    // under a caller). Owned by `parent`.
    TableCellView* cellForRow(int row, QWidget* parent);

    // For tests and the windows around it.
    QToolButton* mainPowerButton() const { return m_mainPowerButton; }
    QToolButton* detachButton() const { return m_detachButton; }
    QToolButton* preferencesButton() const { return m_preferencesButton; }
    QToolButton* addAccessoryButton() const { return m_addAccessoryButton; }
    QWidget* helpBox() const { return m_helpBox; }
    // The line shown while the lights are not controlled.
    QLabel* lightControlOffNotice() const { return m_lightControlOffNotice; }
    VerticalOnlyScrollView* scrollView() const { return m_scrollView; }
    // The rows in their order, one per visible light.
    QList<TableCellView*> rows() const;

signals:
    // The user asked for the popover to become the main window.
    void detachRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The light's row from the maker, showing the light; null when the maker makes none.
    TableCellView* cellForDevice(LightDevice* device, QWidget* parent);
    // Brings the rows in line with the visible lights, touching only the rows of lights that came or went.
    void reloadData();
    void orderTopBarFocus();
    // Hands the focus the top bar holds for want of a light to the first light's row, once there is one.
    void handOnWaitingFocus();

    DeviceManager& m_manager;
    DeviceCellMaker m_cellMaker;
    QPointer<LumidockMainPopoverController> m_popoverController;
    QPointer<QMenu> m_preferencesMenu;
    QPointer<QAction> m_addAccessoryAction;
    QToolButton* m_mainPowerButton;
    QToolButton* m_detachButton;
    QToolButton* m_preferencesButton;
    QToolButton* m_addAccessoryButton;
    QLabel* m_lightControlOffNotice;
    QWidget* m_body;
    QStackedLayout* m_bodyLayout;
    QWidget* m_helpBox;
    QLabel* m_helpText;
    VerticalOnlyScrollView* m_scrollView;
    RowStack* m_table;
    const DeviceOrder m_order;
    // The rows, after the top bar's last control in the keyboard's order.
    LightRowList m_rows;
    // The top bar's control that took the focus because no light's row could; empty once a row took it.
    QPointer<QWidget> m_focusWaitingForLight;
};
