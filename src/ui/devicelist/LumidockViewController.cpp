#include "ui/devicelist/LumidockViewController.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "platform/NotificationCenter.h"
#include "ui/devicelist/LightControlOffNotice.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicelist/RowStack.h"
#include "ui/devicelist/VerticalOnlyScrollView.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/TableCellView.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/kit/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const QString powerImageName = QStringLiteral("off_nobg");
constexpr int topBarButtonSize = 28;
// The popover grows with its rows up to this many; the rest scrolls.
constexpr int popoverRows = 4;

QToolButton* topBarButton(const QString& imageName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(topBarButtonSize, topBarButtonSize);
    button->setIconSize(QSize(LumidockViewController::powerImageSize, LumidockViewController::powerImageSize));
    if (!imageName.isEmpty()) {
        button->setIcon(NamedImages::icon(imageName, button));
    }
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

LumidockViewController::LumidockViewController(DeviceManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_cellMaker(PlainDeviceCell::maker()),
      m_mainPowerButton(topBarButton(QString(), this)),
      m_detachButton(topBarButton(QStringLiteral("detach_window"), this)),
      m_preferencesButton(topBarButton(QStringLiteral("preferences"), this)),
      m_addAccessoryButton(topBarButton(QStringLiteral("addColor"), this)),
      m_lightControlOffNotice(new LightControlOffNotice(manager, this)), m_body(new QWidget(this)),
      m_bodyLayout(new QStackedLayout(m_body)), m_helpBox(new QWidget(m_body)), m_helpText(new QLabel(m_helpBox)),
      m_scrollView(new VerticalOnlyScrollView(m_body)), m_table(new RowStack(rowSpacing, m_scrollView)),
      m_order(manager.deviceSortDescriptors()), m_rows(m_order, *m_table, *m_preferencesButton)
{
    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(8, 4, 8, 4);
    topBar->addWidget(m_mainPowerButton);
    topBar->addStretch();
    topBar->addWidget(m_detachButton);
    topBar->addWidget(m_addAccessoryButton);
    topBar->addWidget(m_preferencesButton);
    m_detachButton->setToolTip(tr("Open in a window", "detach the popover into the main window"));
    m_detachButton->setAccessibleName(m_detachButton->toolTip());
    m_preferencesButton->setToolTip(tr("Settings", "menu of the application's settings"));
    m_preferencesButton->setAccessibleName(m_preferencesButton->toolTip());
    m_detachButton->hide();
    m_preferencesButton->hide();
    m_addAccessoryButton->setToolTip(tr("Add Accessory\u2026", "adds a new light"));
    m_addAccessoryButton->setAccessibleName(m_addAccessoryButton->toolTip());
    m_addAccessoryButton->hide();

    m_helpText->setWordWrap(true);
    m_helpText->setAlignment(Qt::AlignCenter);
    m_helpText->setText(tr("No lights found.\nSwitch your lights on and connect them to the same network as this "
                           "computer, or plug one in by USB.",
                           "help box of the empty light list"));
    auto* helpLayout = new QVBoxLayout(m_helpBox);
    helpLayout->setContentsMargins(24, 24, 24, 24);
    helpLayout->addWidget(m_helpText);

    m_scrollView->setWidget(m_table);
    m_bodyLayout->addWidget(m_helpBox);
    m_bodyLayout->addWidget(m_scrollView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topBar);
    layout->addWidget(m_lightControlOffNotice);
    layout->addWidget(m_body);
    setMinimumWidth(TableCellView::rowWidth);

    connect(m_mainPowerButton, &QToolButton::clicked, this, &LumidockViewController::toggleAllDevices);
    connect(m_detachButton, &QToolButton::clicked, this, &LumidockViewController::detachRequested);
    connect(m_preferencesButton, &QToolButton::clicked, this, &LumidockViewController::preferencesIconClicked);
    connect(m_addAccessoryButton, &QToolButton::clicked, this, [this] {
        if (m_addAccessoryAction) {
            m_addAccessoryAction->trigger();
        }
    });
    connect(&m_manager, &DeviceManager::devicesChanged, this, &LumidockViewController::updateViewConstraints);
    connect(&m_manager, &DeviceManager::startedChanged, this, [this] {
        updateLightControl();
        updateTableViewHeight();
    });
    // Confirmed values are what the button reflects: a switch shows once the lights have taken it.
    m_manager.services().notificationCenter.addObserver(DeviceNotifications::deviceConfigurationChanged, nullptr, this,
                                                        [this](const auto&) { updateMainPowerButtonImage(); });
    // The list is in name order: a renamed light moves to its new place. A light that takes its own name on its way
    // in has no row yet; it is placed by that name when it is listed.
    m_manager.services().notificationCenter.addObserver(
        DeviceNotifications::deviceDidRename, nullptr, this, [this](const NotificationCenter::Notification& renamed) {
            const auto* device = renamed.userInfo.value(DeviceNotifications::deviceKey).value<LightDevice*>();
            if (m_rows.contains(device)) {
                m_rows.placeAgain(device);
                updateViewConstraints();
            }
        });
    updateViewConstraints();
}

LumidockViewController::~LumidockViewController() = default;

void LumidockViewController::setCellMaker(DeviceCellMaker maker)
{
    m_cellMaker = std::move(maker);
    m_rows.clear();
    reloadData();
}

LumidockMainPopoverController* LumidockViewController::popoverController() const
{
    return m_popoverController;
}

void LumidockViewController::setPopoverController(LumidockMainPopoverController* controller)
{
    m_popoverController = controller;
    m_detachButton->setVisible(controller != nullptr);
    updateViewConstraints();
}

void LumidockViewController::setPreferencesMenu(QMenu* menu)
{
    if (m_preferencesMenu) {
        for (QAction* action : m_preferencesMenu->actions()) {
            removeAction(action);
        }
    }
    m_preferencesMenu = menu;
    m_preferencesButton->setVisible(menu != nullptr);
    if (menu == nullptr) {
        return;
    }
    // The menu's keys (Ctrl+Q quits) work while the list's window is active, not only while the menu is open.
    for (QAction* action : menu->actions()) {
        if (!action->shortcuts().isEmpty()) {
            addAction(action);
        }
    }
}

void LumidockViewController::setAddAccessoryAction(QAction* action)
{
    m_addAccessoryAction = action;
    m_addAccessoryButton->setVisible(action != nullptr);
}

void LumidockViewController::preferencesIconClicked()
{
    if (m_preferencesMenu.isNull() || m_preferencesMenu->isEmpty()) {
        return;
    }
    const QRect bounds = m_preferencesButton->rect();
    m_preferencesMenu->popup(m_preferencesButton->mapToGlobal(QPoint(bounds.center().x(), bounds.bottom())));
}

bool LumidockViewController::shouldDisplayMainPowerButton() const
{
    return m_manager.visibleDevices().size() > 1;
}

QString LumidockViewController::mainPowerButtonToolTip() const
{
    if (m_manager.shouldTurnAllLightsOn()) {
        return tr("Switch all accessories on", "Main power button tool tip if accessories are off");
    }
    return tr("Switch all accessories off", "Main power button tool tip if accessories are on");
}

QIcon LumidockViewController::mainPowerButtonIcon(bool lightsMostlyOn, const QWidget* button)
{
    return ViewHelpers::powerIcon(powerImageName, lightsMostlyOn ? std::optional<QColor>(Qt::white) : std::nullopt,
                                  button);
}

void LumidockViewController::updateMainPowerButtonImage()
{
    const bool lightsMostlyOn = !m_manager.shouldTurnAllLightsOn();
    m_mainPowerButton->setIcon(mainPowerButtonIcon(lightsMostlyOn, m_mainPowerButton));
    m_mainPowerButton->setToolTip(mainPowerButtonToolTip());
    m_mainPowerButton->setAccessibleName(m_mainPowerButton->toolTip());
}

void LumidockViewController::toggleAllDevices()
{
    m_manager.togglePowerForAllDevices();
}

void LumidockViewController::updateViewConstraints()
{
    reloadData();
    updateHelpBoxVisibility();
    updateLightControl();
    updateTableViewHeight();
    m_mainPowerButton->setVisible(shouldDisplayMainPowerButton());
    updateMainPowerButtonImage();
}

void LumidockViewController::updateLightControl()
{
    const bool controlled = m_manager.isStarted();
    m_table->setEnabled(controlled);
    m_mainPowerButton->setEnabled(controlled);
    // Rows that came, or came into use, take the focus the top bar held for want of them.
    handOnWaitingFocus();
}

void LumidockViewController::updateHelpBoxVisibility()
{
    m_bodyLayout->setCurrentWidget(m_manager.visibleDevices().isEmpty() ? m_helpBox : m_scrollView);
}

void LumidockViewController::updateTableViewHeight()
{
    if (m_popoverController.isNull()) {
        m_body->setMinimumHeight(0);
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    m_body->setFixedHeight(tableHeight(false));
    // The popover sizes itself to its content, also down: its layouts first drop the minimum of the old height.
    if (QWidget* popover = window(); popover != this) {
        layout()->activate();
        if (popover->layout() != nullptr) {
            popover->layout()->activate();
        }
        popover->adjustSize();
    }
}

int LumidockViewController::tableHeight(bool forWindow) const
{
    // The rows are in the list's order already: a list that many lights come to and go from is not sorted again.
    int counted = 0;
    int height = 0;
    for (const LightDevice* device : m_rows.lights().mid(0, popoverRows)) {
        if (const std::optional<int> rowHeight = m_cellMaker.rowHeight(*device)) {
            ++counted;
            height += *rowHeight + rowSpacing;
        }
    }
    if (counted == 0) {
        return forWindow ? emptyWindowHeight : emptyPopoverTableHeight;
    }
    return height + (forWindow ? windowTopBarHeight + lightControlNoticeHeight() : 0);
}

int LumidockViewController::lightControlNoticeHeight() const
{
    if (m_manager.isStarted()) {
        return 0;
    }
    // The line wraps: at a narrow width it takes more lines. The list fills its window, whose width is set before
    // the list's own is laid out.
    return m_lightControlOffNotice->heightForWidth(std::max(window()->width(), minimumWidth()));
}

TableCellView* LumidockViewController::cellForRow(int row, QWidget* parent)
{
    const QList<LightDevice*> visible = m_manager.sortedVisibleDevices();
    if (row < 0 || row >= visible.size()) {
        return m_cellMaker.makeRow(nullptr, parent);
    }
    TableCellView* cell = cellForDevice(visible.at(row), parent);
    if (cell != nullptr) {
        cell->setLastRow(row == visible.size() - 1);
    }
    return cell;
}

TableCellView* LumidockViewController::cellForDevice(LightDevice* device, QWidget* parent)
{
    TableCellView* cell = m_cellMaker.makeRow(device, parent);
    if (cell != nullptr) {
        cell->setObjectValue(device);
    }
    return cell;
}

QList<TableCellView*> LumidockViewController::rows() const
{
    return m_rows.rows();
}

void LumidockViewController::focusFirstControl()
{
    const QList<TableCellView*> cells = rows();
    QWidget* first = cells.isEmpty() ? nullptr : WindowKeys::firstTabStop(*cells.first());
    m_focusWaitingForLight = nullptr;
    if (first == nullptr) {
        first = WindowKeys::firstTabStop(*this);
        m_focusWaitingForLight = first;
    }
    if (first != nullptr) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

void LumidockViewController::handOnWaitingFocus()
{
    if (!m_focusWaitingForLight.isNull() && window()->focusWidget() == m_focusWaitingForLight) {
        focusFirstControl();
    }
}

void LumidockViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTableViewHeight();
    // While the list shows them, the lights' accessory info is polled at the list's pace.
    for (LightDevice* device : m_manager.visibleDevices()) {
        device->updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context::mainTableView);
    }
}

void LumidockViewController::reloadData()
{
    orderTopBarFocus();
    // A light that comes or goes touches its own row only: the other rows stay in the list and the focus chain where
    // they are, and a light that comes takes its place by name among them, as a renamed one does.
    m_rows.follow(m_manager.visibleDevices(), [this](LightDevice& device) { return cellForDevice(&device, m_table); });
}

void LumidockViewController::orderTopBarFocus()
{
    // The keyboard goes along the top bar as it is laid out, left to right.
    QWidget* previous = m_mainPowerButton;
    for (QWidget* button : {m_detachButton, m_addAccessoryButton, m_preferencesButton}) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
}
