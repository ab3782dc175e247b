/*
 * Runs the adding of a light as a state machine whose step changes in enter() alone. A button
 * press takes a snapshot, SetupButtons or SetupErrorContent turns it into a SetupAction, and
 * perform() carries that out. The manager's reports come in through the private delegate overrides
 * and either enter a step or announce a change. Values are stored before the signal that announces
 * them, because listeners read the flow back from inside it. One timer bounds the search, another
 * the steps that wait on the light; end() stops both along with the manager.
 */
#include "ui/setup/BluetoothSetupFlow.h"

#include "bluetooth/radio/BluetoothRadio.h"
#include "bluetooth/setup/BluetoothDeviceSetupManager.h"
#include "desktop/CurrentWiFiNetwork.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "ui/kit/NamedImages.h"
#include "ui/setup/SetupErrorContent.h"

namespace {

QString identifierText(const QUuid& identifier)
{
    return identifier.toString(QUuid::WithoutBraces);
}

} // namespace

// m_services takes over the argument first, and the later initialisers read the clock, preferences
// and bus from the member, since the parameter has been moved from by then. m_services therefore
// has to stay declared before the members built from it.
BluetoothSetupFlow::BluetoothSetupFlow(SetupWindowServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_wifi(m_services.interface.preferences),
      m_searchTimeoutTimer(m_services.interface.clock.createTimer(Timer::Mode::singleShot)),
      m_stepTimeoutTimer(m_services.interface.clock.createTimer(Timer::Mode::singleShot)),
      m_currentWiFiNetwork(new CurrentWiFiNetwork(m_services.systemBus, this))
{
    // The manager is not stopped when the search time runs out, so a light found later still leads
    // from noAccessoriesFound to the list.
    connect(m_searchTimeoutTimer.get(), &Timer::timeout, this, [this] { enter(SetupState::noAccessoriesFound); });
    connect(m_stepTimeoutTimer.get(), &Timer::timeout, this, &BluetoothSetupFlow::stepTimedOut);
    connect(m_currentWiFiNetwork, &CurrentWiFiNetwork::refreshed, this,
            &BluetoothSetupFlow::preselectCurrentWiFiNetwork);
}

BluetoothSetupFlow::~BluetoothSetupFlow() = default;

SetupSnapshot BluetoothSetupFlow::snapshot() const
{
    SetupSnapshot snapshot;
    snapshot.state = m_state;
    snapshot.bluetoothAccessState = m_bluetoothAccessState;
    snapshot.failure = m_failure;
    snapshot.certificatesUploaded = m_certificatesUploaded;
    // False both before a list has arrived and for a list that came back empty. The first test
    // also guards the dereference.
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

void BluetoothSetupFlow::setupBluetoothDeviceAction()
{
    // Entered before start(), so that a step entered by a report during start() stands and is not
    // overwritten by the searching step.
    enter(SetupState::searchingForAccessories);
    bluetoothSetupManager().start();
}

void BluetoothSetupFlow::setupWifiDeviceAction()
{
    enter(SetupState::wifiPairing);
}

// The action is worked out afresh at the press, by the same function that gives the button its
// title, so it fits the step the flow is in now. Cancel and Back work the same way.
void BluetoothSetupFlow::okButtonAction()
{
    perform(SetupButtons::ok(snapshot()).action);
}

void BluetoothSetupFlow::cancelAction()
{
    perform(SetupButtons::cancel(snapshot()).action);
}

void BluetoothSetupFlow::backAction()
{
    perform(SetupButtons::back(snapshot()).action);
}

void BluetoothSetupFlow::errorButtonAction()
{
    perform(SetupErrorContent::of(snapshot()).button.action);
}

void BluetoothSetupFlow::closeKeysAction()
{
    perform(SetupButtons::closeKeys(snapshot()));
}

void BluetoothSetupFlow::identifyDevice()
{
    if (m_selectedDevice) {
        bluetoothSetupManager().connectAndIdentifyPeripheral(m_selectedDevice->identifier);
    }
}

void BluetoothSetupFlow::revealHiddenAccessoriesAction()
{
    // Without this service the press does nothing and the flow goes on.
    if (m_services.revealHiddenAccessories) {
        m_services.revealHiddenAccessories();
        end();
    }
}

void BluetoothSetupFlow::end()
{
    if (m_ended) {
        return;
    }
    // Set before ended() is emitted: the window answers that signal by closing, and its close
    // event calls end() again. The flag stops that second round.
    m_ended = true;
    m_searchTimeoutTimer->stop();
    m_stepTimeoutTimer->stop();
    // The member is tested directly, because bluetoothSetupManager() would make a radio and a
    // manager just to stop them.
    if (m_bluetoothSetupManager) {
        m_bluetoothSetupManager->stop();
    }
    emit ended();
}

void BluetoothSetupFlow::selectDevice(const QUuid& identifier)
{
    const std::optional<qsizetype> index = m_rows.indexOf(identifier);
    // The row is copied, so the chosen light keeps its identifier and name after its row has left
    // the list.
    m_selectedDevice = index ? m_rows.row(*index) : std::nullopt;
    emit changed();
}

void BluetoothSetupFlow::selectNetwork(const QString& identifier)
{
    m_wifi.setSelectedNetworkIdentifier(identifier);
    emit changed();
}

void BluetoothSetupFlow::setPassword(const QString& password)
{
    m_wifi.setPassword(password);
    emit changed();
}

// The choice is settled before the signal, so that the popups are refilled from a selection that
// already fits the new band.
void BluetoothSetupFlow::selectBand(BluetoothDeviceInfo::WifiConnectionBehavior behavior)
{
    m_wifi.setWifiConnectionBehavior(behavior);
    settleNetworkChoice();
    emit networksChanged();
}

// The step's timer is stopped for each new step, so a bound left from the previous step cannot
// fire in this one. Entering the same step again restarts its bound in full. The signal comes
// last, when the step and its timers are already in place.
void BluetoothSetupFlow::enter(SetupState state)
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
        // Coming back here after Bluetooth was switched on gives the search its full ten seconds
        // again.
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
    emit stateEntered(state);
}

void BluetoothSetupFlow::fail(SetupFailure failure)
{
    // Stored first, since the window takes a snapshot as soon as the step is entered and picks the
    // error text from it.
    m_failure = failure;
    enter(SetupState::setupFailed);
}

// The same timer serves two steps, so the current step decides the outcome: 90 seconds of
// preparing end in setupFailed with a reason, 120 seconds of joining end in failed, which sets no
// SetupFailure.
void BluetoothSetupFlow::stepTimedOut()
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

void BluetoothSetupFlow::perform(SetupAction action)
{
    switch (action) {
    case SetupAction::none:
        break;
    case SetupAction::closeWindow:
        end();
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

// Starts preparing the chosen light, or skips to its networks when they are already held. If the
// flow holds the list of light A, choosing A again goes straight to wifiConfiguration, while
// choosing B waits in connectingAccessory for its own list.
void BluetoothSetupFlow::setupSelectedDevice()
{
    if (!m_selectedDevice) {
        return;
    }
    // Copied, because a removal reported during the call below could reset m_selectedDevice.
    const QUuid identifier = m_selectedDevice->identifier;
    if (!bluetoothSetupManager().connectAndStartWifiScanForPeripheral(identifier)) {
        // Gone between its row and the click: nothing would ever report on it.
        fail(SetupFailure::lostConnection);
        return;
    }
    // Chosen again after going back from its networks: the manager holds them and reports none, so the flow goes on
    // with the list it has.
    if (m_networksDevice == identifier && m_wifi.networks()) {
        enter(SetupState::wifiConfiguration);
        return;
    }
    enter(SetupState::connectingAccessory);
}

void BluetoothSetupFlow::connectSelectedDeviceWithWiFi()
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
    // Cleared for each attempt, so that a second try does not show the connection reported during
    // the first.
    m_wifiConnectionEstablished = false;
    // A refusal is sorted by asking the manager whether it still knows the light: an unknown one
    // counts as a lost connection, a known one as giving no answer.
    if (!manager.setWiFiCredentials(identifier, *network, m_wifi.passwordFor(*network),
                                    m_wifi.currentWifiConnectionBehavior())) {
        // The light cannot be handed the network: waiting for its join would never end.
        fail(manager.isUnknownPeripheral(identifier) ? SetupFailure::lostConnection : SetupFailure::noAnswer);
        return;
    }
    enter(SetupState::connectingAccessoryToWifi);
}

// Back has three outcomes. From preparing or the network choice it returns to the list of lights
// and leaves the manager running; from the search, the list and the error steps it stops the
// manager and returns to the start. During a join, at the start and at the finish it does nothing.
void BluetoothSetupFlow::goToPreviousTab()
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
        // The manager is kept, which is what lets setupSelectedDevice() reuse the networks when
        // the same light is chosen again.
        enter(SetupState::accessories);
        break;
    case SetupState::bluetoothError:
    case SetupState::searchingForAccessories:
    case SetupState::noAccessoriesFound:
    case SetupState::accessories:
    case SetupState::failed:
    case SetupState::setupFailed:
        // Stopped before the start page is entered, so the flow has dropped the old networks by
        // the time that page is drawn.
        stopBluetoothSetup();
        enter(SetupState::intro);
        break;
    }
}

void BluetoothSetupFlow::stopBluetoothSetup()
{
    bluetoothSetupManager().stop();
    // The stopped manager forgets what each light went through, and so does the flow: a light chosen again is set up
    // from its start (connected afresh, its certificates checked, its networks scanned) and not shown the networks
    // of a session that no longer exists, which the light, still being connected, could not yet join.
    m_networksDevice.reset();
    m_certificatesUploaded = false;
    m_wifi.forgetNetworks();
    // Runs after the list is forgotten, so that the choice is settled against the empty state and
    // not against the old networks.
    settleNetworkChoice();
    emit networksChanged();
}

void BluetoothSetupFlow::openSystemSettingsAction()
{
    if (m_services.openBluetoothSettings) {
        m_services.openBluetoothSettings();
    }
}

// Makes the radio and the manager on the first call and returns the same manager from then on. The
// radio has to exist first, since the manager is given a reference to it.
BluetoothDeviceSetupManager& BluetoothSetupFlow::bluetoothSetupManager()
{
    if (!m_bluetoothSetupManager) {
        m_radio = m_services.makeRadio();
        // The flow takes the reports privately: no one but its manager calls them.
        BluetoothDeviceSetupDelegate& delegate = *this;
        m_bluetoothSetupManager = std::make_unique<BluetoothDeviceSetupManager>(
            std::vector{BluetoothDeviceInfo::Model::vantorVellRix}, *m_radio, m_services.interface.clock,
            m_services.dataFolder, delegate);
    }
    return *m_bluetoothSetupManager;
}

// Settling comes first: the computer's network is preselected only while nothing is chosen, so an
// outdated choice has to go before that. The result of preselect() is not needed here, as the
// callers emit networksChanged() themselves.
void BluetoothSetupFlow::settleNetworkChoice()
{
    m_wifi.settleSelection();
    m_wifi.preselect(m_currentWiFiNetwork->ssid());
}

// The computer's network name and the light's list may arrive in either order. When the name is
// there first, settleNetworkChoice() uses it once the list comes; when the list is first, the
// choice is made here. Nothing is emitted if the answer changed no choice, so the keyboard focus
// stays where it is.
void BluetoothSetupFlow::preselectCurrentWiFiNetwork()
{
    if (m_wifi.preselect(m_currentWiFiNetwork->ssid())) {
        emit networksChanged();
        emit currentNetworkPreselected();
    }
}

void BluetoothSetupFlow::invalidBluetoothAccessState(BluetoothAccessState state)
{
    LD_LOG(Error, Bluetooth,
           QStringLiteral("Could not access bluetooth, state reported by underlaying system is %1")
               .arg(bluetoothAccessStateName(state)));
    m_bluetoothAccessState = state;
    enter(SetupState::bluetoothError);
}

void BluetoothSetupFlow::bluetoothDidPowerOn()
{
    // In other steps the report changes nothing, so a set-up under way is not thrown back to the
    // search.
    if (m_state == SetupState::bluetoothError) {
        enter(SetupState::searchingForAccessories);
    }
}

// Also called for a light already listed, under a new name, so the copy kept in m_selectedDevice
// is updated along with the row.
void BluetoothSetupFlow::didDiscoverBluetoothDevice(const QUuid& deviceIdentifier, const QString& name)
{
    m_rows.add(deviceIdentifier, name, NamedImages::contains(SetupAccessoryRows::image));
    if (m_selectedDevice && m_selectedDevice->identifier == deviceIdentifier) {
        m_selectedDevice->name = name;
    }
    emit accessoriesChanged();
    // The first light found ends the search, which also stops its timer. Later ones only refresh
    // the display, so that a light being set up is not interrupted by another that appears.
    if (m_state == SetupState::searchingForAccessories || m_state == SetupState::noAccessoriesFound) {
        enter(SetupState::accessories);
    } else {
        emit changed();
    }
}

// What a removal means depends on the step. A chosen light that goes while the list is shown is no
// longer chosen; one that goes during the network choice stays chosen, and the manager's answer to
// the credentials then tells whether it can still be reached.
void BluetoothSetupFlow::didRemoveBluetoothDevice(const QUuid& deviceIdentifier)
{
    m_rows.remove(deviceIdentifier);
    const bool selected = m_selectedDevice && m_selectedDevice->identifier == deviceIdentifier;
    if (selected && m_state == SetupState::connectingAccessory) {
        // Its connection ended before it listed its networks: nothing more will come from it.
        emit accessoriesChanged();
        // m_selectedDevice is kept, so the snapshot for the error page still carries the light's
        // name.
        fail(SetupFailure::lostConnection);
        return;
    }
    // While it joins, its Bluetooth link may end on purpose: the join ends with a report or the flow's bound.
    if (selected && m_state != SetupState::connectingAccessoryToWifi && m_state != SetupState::wifiConfiguration) {
        m_selectedDevice.reset();
    }
    emit accessoriesChanged();
    emit changed();
}

void BluetoothSetupFlow::didUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    // Progress within the preparing step: the step itself ends with the network list, and its
    // bound keeps running.
    m_certificatesUploaded = true;
    emit changed();
}

void BluetoothSetupFlow::didFailToUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier,
                                                                      const QString& reason)
{
    LD_LOG(Error, Bluetooth,
           QStringLiteral("deviceIdentifier: %1, reason: %2").arg(identifierText(deviceIdentifier), reason));
    // A report that comes after the person has gone back to the list must not bring up an error
    // page.
    if (m_state == SetupState::connectingAccessory) {
        fail(SetupFailure::certificates);
    }
}

void BluetoothSetupFlow::didReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier,
                                                          const std::vector<BluetoothWiFiInfo>& networks)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    m_wifi.setNetworks(networks);
    m_networksDevice = deviceIdentifier;
    // The list and its owner are stored before this, and the popups are refilled before the step
    // is entered, so the network page opens with its choice already made.
    settleNetworkChoice();
    emit networksChanged();
    enter(SetupState::wifiConfiguration);
}

void BluetoothSetupFlow::didFailToReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier)
{
    LD_LOG(Error, Bluetooth, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    // As with the certificates, a failed scan counts only while the flow still waits for it.
    if (m_state == SetupState::connectingAccessory) {
        fail(SetupFailure::wifiScan);
    }
}

void BluetoothSetupFlow::bluetoothDidReceiveIPAddress(const QUuid& deviceIdentifier, const QString& address)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    m_connectedDeviceAddress = address;
    // The address, not the Wi-Fi connection, completes the set-up. Entering this step also stops
    // the join's bound.
    enter(SetupState::finish);
}

void BluetoothSetupFlow::bluetoothDidConnectToWiFi(const QUuid& deviceIdentifier)
{
    // Halfway through the join: the light is on the network but its address is still to come, so
    // the step and its 120 seconds go on.
    m_wifiConnectionEstablished = true;
    emit changed();
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
}

void BluetoothSetupFlow::bluetoothDidFailToConnectToWiFi(const QUuid& deviceIdentifier)
{
    LD_LOG(Default, General, QStringLiteral("deviceIdentifier: %1").arg(identifierText(deviceIdentifier)));
    // Unlike fail(), this records no reason; the failed step itself stands for a join that did not
    // work.
    enter(SetupState::failed);
}
