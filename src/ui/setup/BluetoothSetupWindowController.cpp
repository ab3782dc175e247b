#include "ui/setup/BluetoothSetupWindowController.h"

#include "bluetooth/radio/BluetoothRadio.h"
#include "bluetooth/setup/BluetoothDeviceSetupManager.h"
#include "foundation/desktop/CurrentWiFiNetwork.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/kit/AccessibleWindow.h"
#include "ui/kit/NamedImages.h"
#include "ui/kit/TextContext.h"
#include "ui/kit/WindowKeys.h"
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

namespace {

constexpr TextContext localized{"BluetoothSetupWindowController", "Bluetooth set-up window"};

const QString bluetoothImage = QStringLiteral("icon_bluetooth");

void showButton(QPushButton* button, const SetupButton& content)
{
    button->setText(content.title);
    button->setEnabled(content.action != SetupAction::none);
}

QString identifierText(const QUuid& identifier)
{
    return identifier.toString(QUuid::WithoutBraces);
}

} // namespace

BluetoothSetupWindowController::BluetoothSetupWindowController(SetupWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(std::move(services)), m_wifi(m_services.preferences),
      m_searchTimeoutTimer(m_services.clock.createTimer(Timer::Mode::singleShot)),
      m_stepTimeoutTimer(m_services.clock.createTimer(Timer::Mode::singleShot)),
      m_currentWiFiNetwork(new CurrentWiFiNetwork(m_services.systemBus, this))
{
    setWindowTitle(localized("Add Accessory"));
    AccessibleWindow::declare(*this);
    m_pages = std::make_unique<SetupPages>(*this);
    const SetupPages& pages = *m_pages;

    connect(m_searchTimeoutTimer.get(), &Timer::timeout, this, [this] { enter(SetupState::noAccessoriesFound); });
    connect(m_stepTimeoutTimer.get(), &Timer::timeout, this, &BluetoothSetupWindowController::stepTimedOut);
    connect(m_currentWiFiNetwork, &CurrentWiFiNetwork::refreshed, this,
            &BluetoothSetupWindowController::preselectCurrentWiFiNetwork);

    connect(pages.bluetoothWay, &QPushButton::clicked, this,
            &BluetoothSetupWindowController::setupBluetoothDeviceAction);
    connect(pages.wifiWay, &QPushButton::clicked, this, &BluetoothSetupWindowController::setupWifiDeviceAction);
    connect(pages.ok, &QPushButton::clicked, this, &BluetoothSetupWindowController::okButtonAction);
    connect(pages.cancel, &QPushButton::clicked, this, &BluetoothSetupWindowController::cancelAction);
    connect(pages.back, &QPushButton::clicked, this, &BluetoothSetupWindowController::backAction);
    connect(pages.errorButton, &QPushButton::clicked, this, &BluetoothSetupWindowController::errorButtonAction);
    connect(pages.errorHelp, &QPushButton::clicked, this, &BluetoothSetupWindowController::errorHelpButtonAction);
    connect(pages.identify, &QPushButton::clicked, this, &BluetoothSetupWindowController::identifyDevice);
    connect(pages.revealHiddenAccessories, &QPushButton::clicked, this,
            &BluetoothSetupWindowController::revealHiddenAccessoriesAction);
    connect(pages.wifiPairingHelp, &QPushButton::clicked, this,
            [this] { HelpLinks::openLink(VelbrinLinkHelper::noDeviceFound, m_services.openHelpLink); });
    connect(pages.accessories, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_updating) {
            return;
        }
        const QList<QListWidgetItem*> selected = m_pages->accessories->selectedItems();
        selectDevice(selected.isEmpty() ? QUuid() : QUuid(selected.first()->data(Qt::UserRole).toString()));
    });
    connect(pages.networks, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating) {
            selectNetwork(m_pages->networks->currentData().toString());
        }
    });
    connect(pages.password, &QLineEdit::textEdited, this, &BluetoothSetupWindowController::setPassword);
    connect(pages.advancedSettings, &QCheckBox::toggled, this, [this] { updateWidgets(); });
    connect(pages.bands, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating) {
            return;
        }
        if (const auto behavior =
                BluetoothDeviceInfo::behavior(static_cast<quint8>(m_pages->bands->currentData().toUInt()))) {
            selectBand(*behavior);
        }
    });

    pages.bluetoothWay->setSubtitle(localized("Pair via Bluetooth"));
    pages.wifiWay->setSubtitle(localized("Pair via Wi-Fi"));
    m_pages->matchTileWidths();
    WindowKeys::closeOnStandardKeys(*this);
    populateBandsPopup();
    populateNetworksPopup();
    updateWidgets();
}

BluetoothSetupWindowController::~BluetoothSetupWindowController() = default;

std::optional<QString> BluetoothSetupWindowController::progressLabelText() const
{
    return SetupProgressText::progressLabelText(snapshot());
}

SetupSnapshot BluetoothSetupWindowController::snapshot() const
{
    SetupSnapshot snapshot;
    snapshot.state = m_state;
    snapshot.bluetoothAccessState = m_bluetoothAccessState;
    snapshot.failure = m_failure;
    snapshot.certificatesUploaded = m_certificatesUploaded;
    snapshot.hasNetworks = m_wifi.networks() && !m_wifi.networks()->empty();
    snapshot.wifiConnectionEstablished = m_wifiConnectionEstablished;
    if (m_selectedDevice) {
        snapshot.deviceName = m_selectedDevice->name;
    }
    if (const std::optional<BluetoothWiFiInfo> network = m_wifi.selectedNetwork()) {
        snapshot.ssid = network->ssid();
    }
    snapshot.hasSelectedDevice = m_selectedDevice.has_value();
    snapshot.canConnectWithWiFi = m_wifi.canConnectWithWiFi();
    snapshot.canOpenBluetoothSettings = static_cast<bool>(m_services.openBluetoothSettings);
    return snapshot;
}

void BluetoothSetupWindowController::setupBluetoothDeviceAction()
{
    enter(SetupState::searchingForAccessories);
    bluetoothSetupManager().start();
}

void BluetoothSetupWindowController::setupWifiDeviceAction()
{
    enter(SetupState::wifiPairing);
}

void BluetoothSetupWindowController::okButtonAction()
{
    perform(SetupButtons::ok(snapshot()).action);
}

void BluetoothSetupWindowController::cancelAction()
{
    perform(SetupButtons::cancel(snapshot()).action);
}

void BluetoothSetupWindowController::backAction()
{
    perform(SetupButtons::back(snapshot()).action);
}

void BluetoothSetupWindowController::errorButtonAction()
{
    perform(SetupErrorContent::of(snapshot()).button.action);
}

void BluetoothSetupWindowController::errorHelpButtonAction()
{
    if (const std::optional<VelbrinLinkHelper> article = SetupErrorContent::of(snapshot()).helpArticle) {
        HelpLinks::openLink(*article, m_services.openHelpLink);
    }
}

void BluetoothSetupWindowController::identifyDevice()
{
    if (m_selectedDevice) {
        bluetoothSetupManager().connectAndIdentifyPeripheral(m_selectedDevice->identifier);
    }
}

void BluetoothSetupWindowController::revealHiddenAccessoriesAction()
{
    if (m_services.revealHiddenAccessories) {
        m_services.revealHiddenAccessories();
        closeWindow();
    }
}

void BluetoothSetupWindowController::closeWindow()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    stopTimers();
    if (m_bluetoothSetupManager) {
        m_bluetoothSetupManager->stop();
    }
    close();
    emit bluetoothSetupWindowControllerDidCancel();
}

void BluetoothSetupWindowController::closeEvent(QCloseEvent* event)
{
    // Closed from the title bar: the same as Cancel, so that no light stays half set up.
    closeWindow();
    event->accept();
}

void BluetoothSetupWindowController::selectDevice(const QUuid& identifier)
{
    const std::optional<qsizetype> index = m_rows.indexOf(identifier);
    m_selectedDevice = index ? m_rows.row(*index) : std::nullopt;
    m_updating = true;
    m_pages->accessories->setCurrentRow(index ? static_cast<int>(*index) : -1);
    m_updating = false;
    updateWidgets();
}

void BluetoothSetupWindowController::selectNetwork(const QString& identifier)
{
    m_wifi.setSelectedNetworkIdentifier(identifier);
    m_updating = true;
    m_pages->networks->setCurrentIndex(std::max(0, m_pages->networks->findData(identifier)));
    m_updating = false;
    if (m_wifi.selectedNetworkIdentifier() != SetupWiFiChoice::noNetwork) {
        m_pages->password->setFocus();
    }
    updateWidgets();
}

void BluetoothSetupWindowController::setPassword(const QString& password)
{
    m_wifi.setPassword(password);
    if (m_pages->password->text() != password) {
        m_pages->password->setText(password);
    }
    updateWidgets();
}

void BluetoothSetupWindowController::selectBand(BluetoothDeviceInfo::WifiConnectionBehavior behavior)
{
    m_wifi.setWifiConnectionBehavior(behavior);
    populateBandsPopup();
    populateNetworksPopup();
    updateWidgets();
}

void BluetoothSetupWindowController::enter(SetupState state)
{
    m_state = state;
    m_stepTimeoutTimer->stop();
    switch (state) {
    case SetupState::intro:
    case SetupState::bluetoothError:
    case SetupState::accessories:
        m_searchTimeoutTimer->stop();
        break;
    case SetupState::searchingForAccessories:
        m_searchTimeoutTimer->start(searchTimeout);
        break;
    case SetupState::connectingAccessory:
        // The computer's own network is asked for now, so that it is known when the light's list arrives.
        m_currentWiFiNetwork->refresh();
        m_stepTimeoutTimer->start(preparationTimeout);
        break;
    case SetupState::connectingAccessoryToWifi:
        m_stepTimeoutTimer->start(joinTimeout);
        break;
    case SetupState::wifiPairing:
    case SetupState::noAccessoriesFound:
    case SetupState::wifiConfiguration:
    case SetupState::finish:
    case SetupState::failed:
    case SetupState::setupFailed:
        break;
    }
    m_tab = SetupStates::tab(state);
    updateWidgets();
    emit tabViewIdentifierChanged();
    if (state == SetupState::wifiConfiguration && m_wifi.selectedNetworkIdentifier() != SetupWiFiChoice::noNetwork) {
        m_pages->password->setFocus();
    }
}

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

void BluetoothSetupWindowController::fail(SetupFailure failure)
{
    m_failure = failure;
    enter(SetupState::setupFailed);
}

void BluetoothSetupWindowController::stepTimedOut()
{
    if (m_state == SetupState::connectingAccessory) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("The accessory did not list its Wi-Fi networks within %1 seconds")
                   .arg(preparationTimeout.count()));
        fail(SetupFailure::noAnswer);
    } else if (m_state == SetupState::connectingAccessoryToWifi) {
        LD_LOG(
            Error, Bluetooth,
            QStringLiteral("The accessory did not join the Wi-Fi network within %1 seconds").arg(joinTimeout.count()));
        enter(SetupState::failed);
    }
}

void BluetoothSetupWindowController::perform(SetupAction action)
{
    switch (action) {
    case SetupAction::none:
        break;
    case SetupAction::closeWindow:
        closeWindow();
        break;
    case SetupAction::goToPreviousTab:
        goToPreviousTab();
        break;
    case SetupAction::setupSelectedDevice:
        setupSelectedDevice();
        break;
    case SetupAction::connectSelectedDeviceWithWiFi:
        connectSelectedDeviceWithWiFi();
        break;
    case SetupAction::openBluetoothSettings:
        openSystemSettingsAction();
        break;
    }
}

void BluetoothSetupWindowController::setupSelectedDevice()
{
    if (!m_selectedDevice) {
        return;
    }
    const QUuid identifier = m_selectedDevice->identifier;
    if (!bluetoothSetupManager().connectAndStartWifiScanForPeripheral(identifier)) {
        // Gone between its row and the click: nothing would ever report on it.
        fail(SetupFailure::lostConnection);
        return;
    }
    // Chosen again after going back from its networks: the manager holds them and reports none, so the window
    // goes on with the list it has.
    if (m_networksDevice == identifier && m_wifi.networks()) {
        enter(SetupState::wifiConfiguration);
        return;
    }
    enter(SetupState::connectingAccessory);
}

void BluetoothSetupWindowController::connectSelectedDeviceWithWiFi()
{
    if (!m_selectedDevice) {
        return;
    }
    const std::optional<BluetoothWiFiInfo> network = m_wifi.selectedNetwork();
    if (!network) {
        return;
    }
    const QUuid identifier = m_selectedDevice->identifier;
    BluetoothDeviceSetupManager& manager = bluetoothSetupManager();
    m_wifiConnectionEstablished = false;
    if (!manager.setWiFiCredentials(identifier, *network, m_wifi.passwordFor(*network),
                                    m_wifi.currentWifiConnectionBehavior())) {
        // The light cannot be handed the network: waiting for its join would never end.
        fail(manager.isUnknownPeripheral(identifier) ? SetupFailure::lostConnection : SetupFailure::noAnswer);
        return;
    }
    enter(SetupState::connectingAccessoryToWifi);
}

void BluetoothSetupWindowController::goToPreviousTab()
{
    switch (m_state) {
    case SetupState::intro:
    case SetupState::connectingAccessoryToWifi:
    case SetupState::finish:
        break;
    case SetupState::wifiPairing:
        enter(SetupState::intro);
        break;
    case SetupState::connectingAccessory:
    case SetupState::wifiConfiguration:
        enter(SetupState::accessories);
        break;
    case SetupState::bluetoothError:
    case SetupState::searchingForAccessories:
    case SetupState::noAccessoriesFound:
    case SetupState::accessories:
    case SetupState::failed:
    case SetupState::setupFailed:
        stopBluetoothSetup();
        enter(SetupState::intro);
        break;
    }
}

void BluetoothSetupWindowController::stopBluetoothSetup()
{
    bluetoothSetupManager().stop();
    // The stopped manager forgets what each light went through, and so does the window: a light chosen again is set
    // up from its start (connected afresh, its certificates checked, its networks scanned) and not shown the
    // networks of a session that no longer exists, which the light, still being connected, could not yet join.
    m_networksDevice.reset();
    m_certificatesUploaded = false;
    m_wifi.forgetNetworks();
    populateNetworksPopup();
}

void BluetoothSetupWindowController::openSystemSettingsAction()
{
    if (m_services.openBluetoothSettings) {
        m_services.openBluetoothSettings();
    }
}

BluetoothDeviceSetupManager& BluetoothSetupWindowController::bluetoothSetupManager()
{
    if (!m_bluetoothSetupManager) {
        m_radio = m_services.makeRadio();
        m_bluetoothSetupManager = std::make_unique<BluetoothDeviceSetupManager>(
            std::vector{BluetoothDeviceInfo::Model::vantorVellRix}, *m_radio, m_services.clock, m_services.dataFolder);
        using Manager = BluetoothDeviceSetupManager;
        using Window = BluetoothSetupWindowController;
        Manager* manager = m_bluetoothSetupManager.get();
        connect(manager, &Manager::invalidBluetoothAccessState, this, &Window::invalidBluetoothAccessState);
        connect(manager, &Manager::bluetoothDidPowerOn, this, &Window::bluetoothDidPowerOn);
        connect(manager, &Manager::didDiscoverBluetoothDevice, this, &Window::didDiscoverBluetoothDevice);
        connect(manager, &Manager::didRemoveBluetoothDevice, this, &Window::didRemoveBluetoothDevice);
        connect(manager, &Manager::didUploadCertificatesToBluetoothDevice, this,
                &Window::didUploadCertificatesToBluetoothDevice);
        connect(manager, &Manager::didFailToUploadCertificatesToBluetoothDevice, this,
                &Window::didFailToUploadCertificatesToBluetoothDevice);
        connect(manager, &Manager::didReadWiFiNetworksFromBluetooth, this, &Window::didReadWiFiNetworksFromBluetooth);
        connect(manager, &Manager::didFailToReadWiFiNetworksFromBluetooth, this,
                &Window::didFailToReadWiFiNetworksFromBluetooth);
        connect(manager, &Manager::bluetoothDidReceiveIPAddress, this, &Window::bluetoothDidReceiveIPAddress);
        connect(manager, &Manager::bluetoothDidConnectToWiFi, this, &Window::bluetoothDidConnectToWiFi);
        connect(manager, &Manager::bluetoothDidFailToConnectToWiFi, this, &Window::bluetoothDidFailToConnectToWiFi);
    }
    return *m_bluetoothSetupManager;
}

void BluetoothSetupWindowController::stopTimers()
{
    m_searchTimeoutTimer->stop();
    m_stepTimeoutTimer->stop();
}

void BluetoothSetupWindowController::invalidBluetoothAccessState(BluetoothAccessState state)
{
    LD_LOG(Error, Bluetooth,
           QStringLiteral("Could not access bluetooth, state reported by underlaying system is %1")
               .arg(bluetoothAccessStateName(state)));
    m_bluetoothAccessState = state;
    enter(SetupState::bluetoothError);
}

void BluetoothSetupWindowController::bluetoothDidPowerOn()
{
    if (m_state == SetupState::bluetoothError) {
        enter(SetupState::searchingForAccessories);
    }
}

void BluetoothSetupWindowController::didDiscoverBluetoothDevice(const QUuid& deviceIdentifier, const QString& name)
{
    m_rows.add(deviceIdentifier, name, NamedImages::contains(bluetoothImage));
    if (m_selectedDevice && m_selectedDevice->identifier == deviceIdentifier) {
        m_selectedDevice->name = name;
    }
    populateAccessories();
    if (m_state == SetupState::searchingForAccessories || m_state == SetupState::noAccessoriesFound) {
        enter(SetupState::accessories);
    } else {
        updateWidgets();
    }
}

void BluetoothSetupWindowController::didRemoveBluetoothDevice(const QUuid& deviceIdentifier)
{
    m_rows.remove(deviceIdentifier);
    const bool selected = m_selectedDevice && m_selectedDevice->identifier == deviceIdentifier;
    if (selected && m_state == SetupState::connectingAccessory) {
        // Its connection ended before it listed its networks: nothing more will come from it.
        populateAccessories();
        fail(SetupFailure::lostConnection);
        return;
    }
    // While it joins, its Bluetooth link may end on purpose: the join ends with a report or the window's bound.
    if (selected && m_state != SetupState::connectingAccessoryToWifi && m_state != SetupState::wifiConfiguration) {
        m_selectedDevice.reset();
    }
    populateAccessories();
    updateWidgets();
}

void BluetoothSetupWindowController::didUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    m_certificatesUploaded = true;
    updateWidgets();
}

void BluetoothSetupWindowController::didFailToUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier,
                                                                                  const QString& reason)
{
    LD_LOG(Error, Bluetooth,
           QStringLiteral("deviceIdentifier: %1, reason: %2").arg(identifierText(deviceIdentifier), reason));
    if (m_state == SetupState::connectingAccessory) {
        fail(SetupFailure::certificates);
    }
}

void BluetoothSetupWindowController::didReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier,
                                                                      const std::vector<BluetoothWiFiInfo>& networks)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    m_wifi.setNetworks(networks);
    m_networksDevice = deviceIdentifier;
    populateNetworksPopup();
    enter(SetupState::wifiConfiguration);
}

void BluetoothSetupWindowController::didFailToReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier)
{
    LD_LOG(Error, Bluetooth, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    if (m_state == SetupState::connectingAccessory) {
        fail(SetupFailure::wifiScan);
    }
}

void BluetoothSetupWindowController::bluetoothDidReceiveIPAddress(const QUuid& deviceIdentifier, const QString& address)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    m_connectedDeviceAddress = address;
    enter(SetupState::finish);
}

void BluetoothSetupWindowController::bluetoothDidConnectToWiFi(const QUuid& deviceIdentifier)
{
    m_wifiConnectionEstablished = true;
    updateWidgets();
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
}

void BluetoothSetupWindowController::bluetoothDidFailToConnectToWiFi(const QUuid& deviceIdentifier)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    enter(SetupState::failed);
}

void BluetoothSetupWindowController::updateWidgets()
{
    m_updating = true;
    const SetupSnapshot now = snapshot();
    SetupPages& pages = *m_pages;
    pages.showTab(m_tab);

    const std::optional<QString> status = SetupProgressText::progressLabelText(now);
    pages.statusLine->setText(status.value_or(QString()));
    pages.statusLine->setVisible(status.has_value());

    showButton(pages.ok, SetupButtons::ok(now));
    showButton(pages.cancel, SetupButtons::cancel(now));
    const SetupButton back = SetupButtons::back(now);
    showButton(pages.back, back);
    pages.back->setVisible(!back.title.isEmpty());

    const SetupErrorContent error = SetupErrorContent::of(now);
    pages.errorImage->setImage(error.icon);
    pages.errorMessage->setText(error.message.value_or(QString()));
    pages.errorProgress->setVisible(!error.progressHidden);
    showButton(pages.errorButton, error.button);
    pages.errorButton->setVisible(!error.button.title.isEmpty());
    // A help button shows only where its article opens.
    pages.errorHelp->setVisible(error.helpArticle && HelpLinks::canOpen(*error.helpArticle));

    pages.wifiPairingHelp->setVisible(HelpLinks::canOpen(VelbrinLinkHelper::noDeviceFound));
    pages.revealHiddenAccessories->setVisible(static_cast<bool>(m_services.revealHiddenAccessories));
    pages.identify->setEnabled(now.hasSelectedDevice);

    const bool needsPassword = m_wifi.needsPassword();
    pages.passwordLabel->setVisible(needsPassword);
    pages.password->setVisible(needsPassword);
    const bool advanced = pages.advancedSettings->isChecked();
    pages.bandsLabel->setVisible(advanced);
    pages.bands->setVisible(advanced);
    pages.keepFocusOnAControl();
    m_updating = false;
}

void BluetoothSetupWindowController::populateBandsPopup()
{
    m_updating = true;
    const auto current = m_wifi.currentWifiConnectionBehavior();
    m_pages->bands->clear();
    for (const auto behavior : BluetoothDeviceInfo::allBehaviors) {
        m_pages->bands->addItem(BluetoothDeviceInfo::localizedName(behavior), static_cast<uint>(behavior));
        if (behavior == current) {
            m_pages->bands->setCurrentIndex(m_pages->bands->count() - 1);
        }
    }
    m_updating = false;
}

void BluetoothSetupWindowController::populateNetworksPopup()
{
    m_wifi.settleSelection();
    m_wifi.preselect(m_currentWiFiNetwork->ssid());
    m_updating = true;
    QComboBox* popup = m_pages->networks;
    popup->clear();
    popup->addItem(localized("None"), SetupWiFiChoice::noNetwork);
    if (m_wifi.networks()) {
        popup->insertSeparator(popup->count());
        for (const BluetoothWiFiInfo& network : m_wifi.offeredNetworks()) {
            popup->addItem(network.ssid(), network.identifier());
        }
    }
    popup->setCurrentIndex(std::max(0, popup->findData(m_wifi.selectedNetworkIdentifier())));
    m_updating = false;
}

void BluetoothSetupWindowController::populateAccessories()
{
    m_updating = true;
    QListWidget* list = m_pages->accessories;
    list->clear();
    for (const SetupAccessoryRows::Row& row : m_rows.rows()) {
        auto* item = new QListWidgetItem(row.name, list);
        item->setData(Qt::UserRole, row.identifier.toString());
        if (row.hasImage) {
            item->setIcon(NamedImages::icon(bluetoothImage));
        }
        item->setSelected(m_selectedDevice && m_selectedDevice->identifier == row.identifier);
    }
    m_updating = false;
}

void BluetoothSetupWindowController::preselectCurrentWiFiNetwork()
{
    if (!m_wifi.preselect(m_currentWiFiNetwork->ssid())) {
        return;
    }
    populateNetworksPopup();
    if (m_state == SetupState::wifiConfiguration) {
        m_pages->password->setFocus();
    }
    updateWidgets();
}
