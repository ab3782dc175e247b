/*
 * Draws the set-up flow and hands it the person's actions; of the set-up's progress it keeps just
 * the tab being shown. Flow signals refill the list or the popups, or redraw the widgets from a
 * fresh snapshot. The list and popups are filled with their signals blocked, so that filling them
 * is not taken for a choice and sent back to the flow. Closing works from both sides: closing the
 * window ends the flow, and the end of the flow closes the window.
 */
#include "ui/setup/BluetoothSetupWindowController.h"

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "foundation/logging/Logger.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/kit/AccessibleWindow.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/TextContext.h"
#include "ui/kit/WindowKeys.h"
#include "ui/presentation/VelbrinLinkHelper.h"
#include "ui/setup/SetupErrorContent.h"
#include "ui/setup/SetupImage.h"
#include "ui/setup/SetupPages.h"
#include "ui/setup/SetupProgressText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr TextContext localized{"BluetoothSetupWindowController", "Bluetooth set-up window"};

// A button without an action keeps its title but is disabled. Hiding a button is left to the
// caller.
void showButton(QPushButton* button, const SetupButton& content)
{
    button->setText(content.title);
    button->setEnabled(content.action != SetupAction::none);
}

} // namespace

// The help links and the reveal option are read from services before the flow's initialiser moves
// it away. Members are initialised in the order of their declaration, so both have to be declared
// before m_flow.
BluetoothSetupWindowController::BluetoothSetupWindowController(SetupWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_helpLinks(services.interface.helpLinks),
      m_offersRevealHiddenAccessories(static_cast<bool>(services.revealHiddenAccessories)),
      m_flow(new BluetoothSetupFlow(std::move(services), this))
{
    setWindowTitle(localized("Add Accessory"));
    AccessibleWindow::declare(*this);
    ScreenFit::keepInside(*this);
    m_pages = std::make_unique<SetupPages>(*this);
    const SetupPages& pages = *m_pages;

    using Flow = BluetoothSetupFlow;
    using Window = BluetoothSetupWindowController;
    connect(m_flow, &Flow::stateEntered, this, &Window::stateEntered);
    connect(m_flow, &Flow::accessoriesChanged, this, &Window::populateAccessories);
    connect(m_flow, &Flow::networksChanged, this, [this] {
        populateBandsPopup();
        populateNetworksPopup();
        updateWidgets();
    });
    connect(m_flow, &Flow::currentNetworkPreselected, this, [this] {
        // The network's name may become known during another step. The focus is then left alone,
        // and stateEntered() sets it when the network page opens.
        if (m_flow->state() == SetupState::wifiConfiguration) {
            focusPasswordOfChosenNetwork();
        }
    });
    connect(m_flow, &Flow::changed, this, &Window::updateWidgets);
    connect(m_flow, &Flow::ended, this, &Window::flowEnded);

    connect(pages.bluetoothWay, &QPushButton::clicked, m_flow, &Flow::setupBluetoothDeviceAction);
    connect(pages.wifiWay, &QPushButton::clicked, m_flow, &Flow::setupWifiDeviceAction);
    connect(pages.ok, &QPushButton::clicked, m_flow, &Flow::okButtonAction);
    connect(pages.cancel, &QPushButton::clicked, m_flow, &Flow::cancelAction);
    connect(pages.back, &QPushButton::clicked, m_flow, &Flow::backAction);
    connect(pages.errorButton, &QPushButton::clicked, m_flow, &Flow::errorButtonAction);
    connect(pages.errorHelp, &QPushButton::clicked, this, &Window::errorHelpButtonAction);
    connect(pages.identify, &QPushButton::clicked, m_flow, &Flow::identifyDevice);
    connect(pages.revealHiddenAccessories, &QPushButton::clicked, m_flow, &Flow::revealHiddenAccessoriesAction);
    connect(pages.wifiPairingHelp, &QPushButton::clicked, this,
            [this] { m_helpLinks.openLink(VelbrinLinkHelper::noDeviceFound); });
    // The widgets are filled with their signals blocked, so what comes here is the person's choice.
    connect(pages.accessories, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_pages->accessories->selectedItems();
        // An empty selection is passed on as a null identifier, which clears the flow's choice.
        selectDevice(selected.isEmpty() ? QUuid() : QUuid(selected.first()->data(Qt::UserRole).toString()));
    });
    connect(pages.networks, &QComboBox::currentIndexChanged, this,
            [this] { selectNetwork(m_pages->networks->currentData().toString()); });
    // textEdited comes from typing and not from setText(), so setPassword() can write to the field
    // without calling itself.
    connect(pages.password, &QLineEdit::textEdited, this, &Window::setPassword);
    connect(pages.advancedSettings, &QCheckBox::toggled, this, &Window::updateWidgets);
    // The popup stores each behaviour as a number. One that does not convert back to a behaviour
    // is ignored.
    connect(pages.bands, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto behavior =
                BluetoothDeviceInfo::behavior(static_cast<quint8>(m_pages->bands->currentData().toUInt()))) {
            m_flow->selectBand(*behavior);
        }
    });

    pages.bluetoothWay->setSubtitle(localized("Pair via Bluetooth"));
    pages.wifiWay->setSubtitle(localized("Pair via Wi-Fi"));
    m_pages->matchTileWidths();
    WindowKeys::leaveOnStandardKeys(*this, [this] { m_flow->closeKeysAction(); });
    // The flow has sent no signal yet, so the first page has to be filled by hand.
    populateBandsPopup();
    populateNetworksPopup();
    updateWidgets();
}

BluetoothSetupWindowController::~BluetoothSetupWindowController()
{
    // The flow is a child object and is deleted by the base class, after m_pages is gone. A signal
    // sent that late would reach handlers that use the destroyed pages.
    disconnect(m_flow, nullptr, this, nullptr);
}

void BluetoothSetupWindowController::errorHelpButtonAction()
{
    // Looked up at the press, so the article belongs to the error shown now.
    if (const std::optional<VelbrinLinkHelper> article = SetupErrorContent::of(m_flow->snapshot()).helpArticle) {
        m_helpLinks.openLink(*article);
    }
}

void BluetoothSetupWindowController::closeEvent(QCloseEvent* event)
{
    // Closed from the title bar: the same as Cancel, so that no light stays half set up.
    m_flow->end();
    event->accept();
}

// Runs once, because the flow ends once. close() may lead into closeEvent(), where end() then
// returns at once. The signal is sent after a successful set-up too, whatever its name says.
void BluetoothSetupWindowController::flowEnded()
{
    close();
    emit bluetoothSetupWindowControllerDidCancel();
}

void BluetoothSetupWindowController::selectDevice(const QUuid& identifier)
{
    m_flow->selectDevice(identifier);
    const std::optional<qsizetype> index = m_flow->rows().indexOf(identifier);
    const QSignalBlocker blocker(m_pages->accessories);
    // The list is filled in the order of the flow's rows, so an index there is also the row here:
    // the third light is row 2. For an unknown light, -1 clears the current row.
    m_pages->accessories->setCurrentRow(index ? static_cast<int>(*index) : -1);
}

void BluetoothSetupWindowController::selectNetwork(const QString& identifier)
{
    m_flow->selectNetwork(identifier);
    {
        const QSignalBlocker blocker(m_pages->networks);
        // findData() gives -1 for a network that is not in the popup, and max() turns that into 0,
        // the "None" entry.
        m_pages->networks->setCurrentIndex(std::max(0, m_pages->networks->findData(identifier)));
    }
    focusPasswordOfChosenNetwork();
}

void BluetoothSetupWindowController::setPassword(const QString& password)
{
    // Writing the same text again would move the cursor to the end while the person types in the
    // middle.
    if (m_pages->password->text() != password) {
        m_pages->password->setText(password);
    }
    m_flow->setPassword(password);
}

void BluetoothSetupWindowController::stateEntered(SetupState state)
{
    m_tab = SetupStates::tab(state);
    // Comes before the focus is set, so that the network page and its password field are already
    // showing.
    updateWidgets();
    emit tabViewIdentifierChanged();
    if (state == SetupState::wifiConfiguration) {
        focusPasswordOfChosenNetwork();
    }
}

// Changes the tab shown and not the flow's step; the next step entered sets the tab again. An
// unknown name is logged and leaves everything as it was.
void BluetoothSetupWindowController::setTabViewIdentifierText(const QString& rawValue)
{
    const std::optional<TabViewIdentifier> tab = SetupStates::tabViewIdentifier(rawValue);
    if (!tab) {
        public_os_log(LogCategory::UserInterface, LogLevel::Error,
                      QStringLiteral("Unknown tab view identifier: %1").arg(rawValue));
        return;
    }
    m_tab = *tab;
    updateWidgets();
    emit tabViewIdentifierChanged();
}

void BluetoothSetupWindowController::focusPasswordOfChosenNetwork()
{
    // With no network chosen there is no password to type, so the focus stays where it is.
    if (m_flow->wifiChoice().selectedNetworkIdentifier() != SetupWiFiChoice::noNetwork) {
        m_pages->password->setFocus();
    }
}

// Redraws everything outside the list and popups from one snapshot, so texts, buttons and error
// page agree with each other. It may be called at any time after the pages are made, and repeating
// it does no harm.
void BluetoothSetupWindowController::updateWidgets()
{
    const SetupSnapshot now = m_flow->snapshot();
    SetupPages& pages = *m_pages;
    pages.showTab(m_tab);

    const std::optional<QString> status = SetupProgressText::progressLabelText(now);
    pages.statusLine->setText(status.value_or(QString()));
    pages.statusLine->setVisible(status.has_value());

    showButton(pages.ok, SetupButtons::ok(now));
    showButton(pages.cancel, SetupButtons::cancel(now));
    const SetupButton back = SetupButtons::back(now);
    showButton(pages.back, back);
    // An empty title means that the step has no such button, so it is hidden and not just
    // disabled. The error button follows the same rule.
    pages.back->setVisible(!back.title.isEmpty());

    const SetupErrorContent error = SetupErrorContent::of(now);
    pages.errorImage->setImage(error.icon);
    pages.errorMessage->setText(error.message.value_or(QString()));
    pages.errorProgress->setVisible(!error.progressHidden);
    showButton(pages.errorButton, error.button);
    pages.errorButton->setVisible(!error.button.title.isEmpty());
    // A help button shows only where its article opens.
    pages.errorHelp->setVisible(error.helpArticle && m_helpLinks.canOpen(*error.helpArticle));

    pages.wifiPairingHelp->setVisible(m_helpLinks.canOpen(VelbrinLinkHelper::noDeviceFound));
    pages.revealHiddenAccessories->setVisible(m_offersRevealHiddenAccessories);
    pages.identify->setEnabled(now.hasSelectedDevice);

    const bool needsPassword = m_flow->wifiChoice().needsPassword();
    pages.passwordLabel->setVisible(needsPassword);
    pages.password->setVisible(needsPassword);
    const bool advanced = pages.advancedSettings->isChecked();
    pages.bandsLabel->setVisible(advanced);
    pages.bands->setVisible(advanced);
    // Last, because the lines above may have hidden or disabled the control that had the focus.
    pages.keepFocusOnAControl();
}

void BluetoothSetupWindowController::populateBandsPopup()
{
    // Clearing and filling move the current index. Unblocked, that would count as choosing a band,
    // and selectBand() would lead back here through networksChanged().
    const QSignalBlocker blocker(m_pages->bands);
    const auto current = m_flow->wifiChoice().currentWifiConnectionBehavior();
    m_pages->bands->clear();
    for (const auto behavior : BluetoothDeviceInfo::allBehaviors) {
        m_pages->bands->addItem(BluetoothDeviceInfo::localizedName(behavior), static_cast<uint>(behavior));
        if (behavior == current) {
            // The entry just added is the last one: when the second behaviour matches, count() is
            // 2 and the index becomes 1.
            m_pages->bands->setCurrentIndex(m_pages->bands->count() - 1);
        }
    }
}

// "None" is entry 0 and is there even before a list has arrived. With a list of two offered
// networks, the separator is entry 1 and the networks are 2 and 3.
void BluetoothSetupWindowController::populateNetworksPopup()
{
    const SetupWiFiChoice& wifi = m_flow->wifiChoice();
    QComboBox* popup = m_pages->networks;
    const QSignalBlocker blocker(popup);
    popup->clear();
    popup->addItem(localized("None"), SetupWiFiChoice::noNetwork);
    if (wifi.networks()) {
        popup->insertSeparator(popup->count());
        for (const BluetoothWiFiInfo& network : wifi.offeredNetworks()) {
            popup->addItem(network.ssid(), network.identifier());
        }
    }
    // Falls back to "None" when the chosen network is not among those offered.
    popup->setCurrentIndex(std::max(0, popup->findData(wifi.selectedNetworkIdentifier())));
}

void BluetoothSetupWindowController::populateAccessories()
{
    QListWidget* list = m_pages->accessories;
    // Without this, clear() would report an empty selection, and selectDevice() would drop the
    // light the person chose.
    const QSignalBlocker blocker(list);
    const std::optional<SetupAccessoryRows::Row>& selected = m_flow->selectedDevice();
    list->clear();
    for (const SetupAccessoryRows::Row& row : m_flow->rows().rows()) {
        // Giving the list as parent appends the item and makes the list its owner, so clear()
        // deletes it.
        auto* item = new QListWidgetItem(row.name, list);
        // Kept as text; the selection handler turns it back into a QUuid.
        item->setData(Qt::UserRole, row.identifier.toString());
        if (row.hasImage) {
            item->setIcon(NamedImages::icon(SetupAccessoryRows::image));
        }
        // Restores the selection that clear() removed. It comes after the item has joined the
        // list, since selection belongs to the list. If the chosen light has no row any more,
        // nothing is selected.
        item->setSelected(selected && selected->identifier == row.identifier);
    }
}
