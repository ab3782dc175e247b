/*
 * Drives the set-up of lights as a chain of radio events: scan, offer, connect, find the service
 * and its characteristics, install certificates, scan for Wi-Fi networks, pass on the credential.
 * Slots check the light, take the next step and report to the delegate. Two records are kept:
 * m_peripherals lists the lights on offer, while m_setupStatuses holds their progress and outlives
 * a disconnection. The pending command is one value shared by all lights, so the latest request
 * decides what a connection does once its characteristics are known. start() must come before any
 * connection request.
 */
#include "bluetooth/setup/BluetoothDeviceSetupManager.h"

#include "bluetooth/radio/BluetoothRadio.h"
#include "bluetooth/records/SetupAdvertisement.h"
#include "bluetooth/setup/BluetoothDeviceSetupDelegate.h"
#include "bluetooth/setup/SetupStatus.h"
#include "bluetooth/setup/WiFiScanning.h"
#include "foundation/logging/Logger.h"
#include "securechannel/certificates/CertificateManager.h"

#include <algorithm>
#include <utility>

namespace {

using ShortId = BluetoothDeviceInfo::ShortId;
using State = BluetoothDeviceInfo::State;

// As the platform writes UUIDs in log lines.
QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

bool is(const QUuid& characteristic, ShortId shortId)
{
    return characteristic == BluetoothDeviceInfo::uuid(shortId);
}

} // namespace

// The radio and the delegate are held by reference and must outlive the manager, whose destructor
// still uses the radio. The signals are connected once and stay connected across stop(), so the
// slots themselves must cope with events that arrive while the manager is stopped.
BluetoothDeviceSetupManager::BluetoothDeviceSetupManager(std::vector<BluetoothDeviceInfo::Model> deviceInfos,
                                                         BluetoothRadio& radio, Clock& clock, QString dataFolder,
                                                         BluetoothDeviceSetupDelegate& delegate, QObject* parent)
    : QObject(parent), m_deviceInfos(std::move(deviceInfos)), m_radio(radio), m_dataFolder(std::move(dataFolder)),
      m_delegate(delegate), m_wifiJoin(radio, clock, delegate)
{
    connect(&m_radio, &BluetoothRadio::stateChanged, this, &BluetoothDeviceSetupManager::radioStateChanged);
    connect(&m_radio, &BluetoothRadio::discovered, this, &BluetoothDeviceSetupManager::peripheralDiscovered);
    connect(&m_radio, &BluetoothRadio::connected, this, &BluetoothDeviceSetupManager::peripheralConnected);
    connect(&m_radio, &BluetoothRadio::failedToConnect, this, &BluetoothDeviceSetupManager::peripheralFailedToConnect);
    connect(&m_radio, &BluetoothRadio::disconnected, this, &BluetoothDeviceSetupManager::peripheralDisconnected);
    connect(&m_radio, &BluetoothRadio::servicesDiscovered, this, &BluetoothDeviceSetupManager::servicesDiscovered);
    connect(&m_radio, &BluetoothRadio::characteristicsDiscovered, this,
            &BluetoothDeviceSetupManager::characteristicsDiscovered);
    connect(&m_radio, &BluetoothRadio::notificationStateUpdated, this,
            &BluetoothDeviceSetupManager::notificationStateUpdated);
    connect(&m_radio, &BluetoothRadio::valueWritten, this, &BluetoothDeviceSetupManager::valueWritten);
    connect(&m_radio, &BluetoothRadio::valueUpdated, this, &BluetoothDeviceSetupManager::valueUpdated);
}

BluetoothDeviceSetupManager::~BluetoothDeviceSetupManager()
{
    // Runs while the members still exist, so the connections of all listed lights can be
    // cancelled. After an earlier stop() it does nothing.
    stop();
}

// --- Lifecycle and the radio's state ---

void BluetoothDeviceSetupManager::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_radio.start();
}

void BluetoothDeviceSetupManager::stop()
{
    if (!m_started) {
        return;
    }
    // Cleared before the teardown, so that a state change or discovery arriving meanwhile is
    // ignored and connectPeripheral() refuses new connections.
    m_started = false;
    m_radio.stopScan();
    // A light left connected would stay in the middle of its set-up, unreachable for the next try.
    for (const auto& [identifier, model] : m_peripherals) {
        m_radio.cancelConnection(identifier);
    }
    // With the list empty, signals that arrive later for these lights fail the
    // isUnknownPeripheral() checks. Their disconnections are therefore not reported as removals.
    m_peripherals.clear();
    // The statuses take their timers with them: nothing scheduled for a light reports after the stop.
    m_setupStatuses.clear();
}

void BluetoothDeviceSetupManager::radioStateChanged()
{
    if (!m_started) {
        return;
    }
    // A state that is neither powered on nor a reason from invalidAccessState(), such as unknown,
    // reaches the delegate in no form.
    if (m_radio.state() == BluetoothRadio::State::poweredOn) {
        bluetoothManagerPoweredOn();
    } else if (const std::optional<BluetoothAccessState> state = invalidAccessState(m_radio)) {
        m_delegate.invalidBluetoothAccessState(*state);
    }
}

void BluetoothDeviceSetupManager::bluetoothManagerPoweredOn()
{
    std::vector<QUuid> services;
    // One entry per model, though the service is the same for each: two models give a list with
    // the set-up service twice, and no models give an empty list.
    for (std::size_t i = 0; i < m_deviceInfos.size(); ++i) {
        services.push_back(BluetoothDeviceInfo::uuid(ShortId::setupService));
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("Starting BLE scan"));
    // Reported before the scan starts, so the delegate hears of the power-on ahead of the lights
    // this scan finds.
    m_delegate.bluetoothDidPowerOn();
    m_radio.startScan(services);
}

// --- Discovery and connections ---

void BluetoothDeviceSetupManager::peripheralDiscovered(const QUuid& identifier, const SetupAdvertisement& advertisement)
{
    if (!m_started) {
        return;
    }
    const std::optional<BluetoothDeviceInfo::Model> model =
        advertisement.model(m_deviceInfos, m_radio.description(identifier));
    // A light is offered once for as long as it stays listed, however often it advertises. After
    // removePeripheral() it is unknown again, and its next advertisement offers it anew.
    if (!model || !isUnknownPeripheral(identifier)) {
        return;
    }
    // Listed before the report, so a delegate that asks for a connection from within the report
    // finds the light known.
    m_peripherals.emplace_back(identifier, *model);
    m_delegate.didDiscoverBluetoothDevice(identifier, BluetoothDeviceInfo::displayName(*model));
}

bool BluetoothDeviceSetupManager::isUnknownPeripheral(const QUuid& identifier) const
{
    return std::none_of(m_peripherals.begin(), m_peripherals.end(),
                        [&identifier](const auto& entry) { return entry.first == identifier; });
}

// The same test as isUnknownPeripheral() with the answer turned round, plus a log line. It suits
// requests from outside, where an unlisted light is an error; the radio slots use the silent form,
// since late events for removed lights are normal.
bool BluetoothDeviceSetupManager::isOffered(const QUuid& identifier) const
{
    if (isUnknownPeripheral(identifier)) {
        LD_LOG(Error, Bluetooth, QStringLiteral("could not get peripheral for uuid %1").arg(uuidText(identifier)));
        return false;
    }
    return true;
}

// True means only that the radio was asked. The outcome arrives later in peripheralConnected() or
// peripheralFailedToConnect().
bool BluetoothDeviceSetupManager::connectPeripheral(const QUuid& identifier)
{
    if (isUnknownPeripheral(identifier) || !m_started) {
        return false;
    }
    m_radio.connectPeripheral(identifier);
    return true;
}

// Creates the status at first use, so callers need no null check. The entry stays when the light
// is removed, and a reference to it must not be kept past stop(), which clears the map.
SetupStatus& BluetoothDeviceSetupManager::setupStatus(const QUuid& identifier)
{
    std::unique_ptr<SetupStatus>& status = m_setupStatuses[identifier];
    if (!status) {
        status = std::make_unique<SetupStatus>(identifier);
    }
    return *status;
}

SetupLink BluetoothDeviceSetupManager::link(const QUuid& identifier) const
{
    return SetupLink(m_radio, identifier);
}

bool BluetoothDeviceSetupManager::connectAndStartWifiScanForPeripheral(const QUuid& identifier)
{
    if (!isOffered(identifier)) {
        return false;
    }
    // Stored before the connection is looked at: on a new connection, characteristicsDiscovered()
    // reads it to learn what to do. It replaces a command still pending for another light.
    m_postConnectCommand = PostConnectCommand::wifiScan;
    const SetupLink session = link(identifier);
    if (!session.servicesDiscovered()) {
        return connectPeripheral(identifier);
    }
    SetupStatus& status = setupStatus(identifier);
    // Networks from an earlier scan are kept in the status, so neither a new scan nor a new report
    // to the delegate follows here, though the result is true.
    if (status.wifiScan && !status.wifiScan->networks().empty()) {
        LD_LOG(Info, Bluetooth, QStringLiteral("WiFi infos already retrieved for uuid %1").arg(uuidText(identifier)));
        return true;
    }
    // On an open session characteristicsDiscovered() has no reason to run again, so the
    // certificate step is taken up directly. A fresh connection goes through ask() there instead.
    certificateStepDone(identifier, CertificateInstallation(session, status, m_dataFolder).resume());
    return true;
}

bool BluetoothDeviceSetupManager::connectAndIdentifyPeripheral(const QUuid& identifier)
{
    if (!isOffered(identifier)) {
        return false;
    }
    // writeIdentifyCommand() clears this once the write is accepted. On a new connection it waits
    // here until the characteristics are found.
    m_postConnectCommand = PostConnectCommand::identify;
    if (link(identifier).servicesDiscovered()) {
        writeIdentifyCommand(identifier);
        return true;
    }
    return connectPeripheral(identifier);
}

// The light is not looked up here. One that has left the list meanwhile still goes on to service
// discovery, and servicesDiscovered() then cancels its connection.
void BluetoothDeviceSetupManager::peripheralConnected(const QUuid& identifier)
{
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 connected").arg(link(identifier).logPrefix()));
    m_radio.discoverServices(identifier);
}

void BluetoothDeviceSetupManager::peripheralFailedToConnect(const QUuid& identifier, const QString& error)
{
    const QString prefix = link(identifier).logPrefix();
    LD_LOG(Debug, Bluetooth,
           error.isEmpty() ? QStringLiteral("%1 failed to connect").arg(prefix)
                           : QStringLiteral("%1 failed to connect: %2").arg(prefix, error));
    // Takes the light off the list, so that its next advertisement can offer it again.
    removePeripheral(identifier);
}

// The error text is left unnamed because a disconnection is handled alike whether it was asked for
// or not.
void BluetoothDeviceSetupManager::peripheralDisconnected(const QUuid& identifier, const QString&)
{
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 disconnected").arg(link(identifier).logPrefix()));
    removePeripheral(identifier);
}

void BluetoothDeviceSetupManager::removePeripheral(const QUuid& identifier)
{
    // Keeps removal to one report: when a failed connection is followed by a disconnection, the
    // second finds the light gone and returns.
    if (isUnknownPeripheral(identifier)) {
        return;
    }
    std::erase_if(m_peripherals, [&identifier](const auto& entry) { return entry.first == identifier; });
    // The progress stays for a light found again. Its state reads end with the connection; its join's failure timer
    // does not: a light that drops the link after taking the credential still ends its join with a report.
    if (const auto found = m_setupStatuses.find(identifier); found != m_setupStatuses.end()) {
        found->second->statePollTimer.reset();
    }
    // Sent last, when the list no longer holds the light, so a delegate that asks for a connection
    // from here is refused.
    m_delegate.didRemoveBluetoothDevice(identifier);
}

// --- The GATT session ---

void BluetoothDeviceSetupManager::servicesDiscovered(const QUuid& identifier)
{
    // Most slots merely ignore an unlisted light. Here the connection is open and nobody would use
    // it, so it is closed.
    if (isUnknownPeripheral(identifier)) {
        m_radio.cancelConnection(identifier);
        return;
    }
    const QUuid setupService = BluetoothDeviceInfo::uuid(ShortId::setupService);
    const std::vector<QUuid> services = m_radio.services(identifier);
    // The advertisement named the set-up service, but only the connected light shows whether it is
    // really there. Without it no later step can work. The disconnection that follows takes the
    // light off the list.
    if (std::find(services.begin(), services.end(), setupService) == services.end()) {
        m_radio.cancelConnection(identifier);
        return;
    }
    LD_LOG(Debug, Bluetooth,
           QStringLiteral("%1 discovered service: %2").arg(link(identifier).logPrefix(), uuidText(setupService)));
    m_radio.discoverCharacteristics(identifier, setupService);
}

void BluetoothDeviceSetupManager::characteristicsDiscovered(const QUuid& identifier, const QUuid& service)
{
    if (isUnknownPeripheral(identifier) || service != BluetoothDeviceInfo::uuid(ShortId::setupService)) {
        return;
    }
    const SetupLink session = link(identifier);
    const QString prefix = session.logPrefix();
    // Switched on before any command runs, so the subscription is already requested when the light
    // later joins a network. Failure is only logged and the set-up goes on.
    if (session.setNotifying(ShortId::ipAddress, true)) {
        LD_LOG(Debug, Bluetooth, QStringLiteral("%1 will enable IP-Address notification").arg(prefix));
    } else {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 could observe IP-Address notification, characteristic unavailable").arg(prefix));
    }
    SetupStatus& status = setupStatus(identifier);
    // Worked out anew on each connection: a light without the marker characteristic gets true, one
    // with it false.
    status.needWiFiCredentialFailedTimer = !session.has(ShortId::failureTimerMarker);
    // Logs the characteristic of the pending command when it is there.
    const auto found = [&session, &service](ShortId characteristic, const char* command) {
        if (!session.has(characteristic)) {
            return false;
        }
        LD_LOG(Debug, Bluetooth,
               QStringLiteral("%1 service: %2 discovered %3 command characteristic: %4")
                   .arg(session.logPrefix(), uuidText(service), QLatin1String(command),
                        uuidText(BluetoothDeviceInfo::uuid(characteristic))));
        return true;
    };
    switch (m_postConnectCommand) {
    case PostConnectCommand::none:
        break;
    case PostConnectCommand::wifiScan:
        // The certificate question comes first; without its characteristic it fails, and the set-up hears why.
        found(ShortId::certificateCommand, "certificate");
        certificateStepDone(identifier, CertificateInstallation(session, status, m_dataFolder).ask());
        break;
    case PostConnectCommand::identify:
        if (found(ShortId::identify, "identify")) {
            writeIdentifyCommand(identifier);
        }
        break;
    }
}

void BluetoothDeviceSetupManager::notificationStateUpdated(const QUuid& identifier, const QUuid& characteristic,
                                                           const QString& error)
{
    if (isUnknownPeripheral(identifier)) {
        return;
    }
    const QString prefix = link(identifier).logPrefix();
    QString subject;
    // Only the two characteristics that the set-up subscribes to are of interest. The result is
    // logged and no step waits for it.
    if (is(characteristic, ShortId::wifiScanResults)) {
        subject = QStringLiteral("WiFi scanning results");
    } else if (is(characteristic, ShortId::ipAddress)) {
        subject = QStringLiteral("IP-Address");
    } else {
        return;
    }
    LD_LOG(Error, Bluetooth,
           error.isEmpty()
               ? QStringLiteral("%1 did update notification state for %2").arg(prefix, subject)
               : QStringLiteral("%1 failed to update notification state for %2: %3").arg(prefix, subject, error));
}

void BluetoothDeviceSetupManager::valueWritten(const QUuid& identifier, const QUuid& characteristic,
                                               const QString& error)
{
    if (isUnknownPeripheral(identifier)) {
        return;
    }
    const SetupLink session = link(identifier);
    if (!error.isEmpty()) {
        LD_LOG(Error, Bluetooth, QStringLiteral("%1 failed write value: %2").arg(session.logPrefix(), error));
        writeFailed(identifier, characteristic);
        return;
    }
    LD_LOG(Debug, Bluetooth,
           QStringLiteral("%1 did write value for %2").arg(session.logPrefix(), uuidText(characteristic)));
    // A confirmed write says only that the bytes arrived; the light's answer has to be read.
    // Writing state, for example, leads to a read of state, whose value comes back through
    // valueUpdated() to stateResultReceived(). At most one of the three matches.
    for (const ShortId readBack : {ShortId::state, ShortId::certificateCommand, ShortId::wifiConnectionBehavior}) {
        if (is(characteristic, readBack)) {
            session.read(readBack);
        }
    }
    // The credential is not read back; the join takes over from its confirmation.
    if (is(characteristic, ShortId::wifiCredential)) {
        m_wifiJoin.wifiCredentialWritten(setupStatus(identifier));
    }
}

void BluetoothDeviceSetupManager::writeFailed(const QUuid& identifier, const QUuid& characteristic)
{
    // A refused write is never read back, so the flow that waits for its answer ends here. A certificate packet
    // needs nothing: the question after the packets finds the item missing.
    if (is(characteristic, ShortId::certificateCommand)) {
        // Built by hand so that a refused write ends on the same path as a failure found by
        // CertificateInstallation.
        certificateStepDone(identifier, {CertificateInstallation::Outcome::Kind::failed,
                                         QStringLiteral("the light refused a certificate command")});
    } else if (is(characteristic, ShortId::state)) {
        m_delegate.didFailToReadWiFiNetworksFromBluetooth(identifier);
    } else if (is(characteristic, ShortId::wifiConnectionBehavior) || is(characteristic, ShortId::wifiCredential)) {
        m_wifiJoin.finishJoin(setupStatus(identifier), false);
    }
}

void BluetoothDeviceSetupManager::valueUpdated(const QUuid& identifier, const QUuid& characteristic,
                                               const QByteArray& value)
{
    if (isUnknownPeripheral(identifier)) {
        return;
    }
    // Values that were read and values the light notifies both arrive here, so the characteristic
    // alone decides which step receives them.
    if (is(characteristic, ShortId::state)) {
        stateResultReceived(identifier, value);
    } else if (is(characteristic, ShortId::certificateCommand)) {
        certificateCommandResultReceived(identifier, value);
    } else if (is(characteristic, ShortId::wifiScanResults)) {
        wifiScanningResultReceived(identifier, value);
    } else if (is(characteristic, ShortId::ipAddress)) {
        m_wifiJoin.ipAddressReceived(setupStatus(identifier), value);
    } else if (is(characteristic, ShortId::wifiConnectionBehavior)) {
        m_wifiJoin.wifiConnectionBehaviorReceived(setupStatus(identifier), value);
    } else {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 did update value for unhandled characteristic: %2")
                   .arg(link(identifier).logPrefix(), uuidText(characteristic)));
    }
}

void BluetoothDeviceSetupManager::stateResultReceived(const QUuid& identifier, const QByteArray& value)
{
    // A null value is dropped without a word. An empty value that is not null goes on and is
    // logged as a wrong length.
    if (value.isNull()) {
        return;
    }
    const QString prefix = link(identifier).logPrefix();
    if (value.size() != 1) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 wrong state data length (need %2, got %3)")
                   .arg(prefix, QString::number(1), QString::number(value.size())));
        return;
    }
    // Plain char may be signed; without the cast a byte of 0xFF could become -1 instead of 255.
    const quint8 rawValue = static_cast<quint8>(value.at(0));
    const std::optional<State> state = BluetoothDeviceInfo::state(rawValue);
    if (!state) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 could not get state for raw value %2").arg(prefix, QString::number(rawValue)));
        return;
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 state: %2").arg(prefix, BluetoothDeviceInfo::name(*state)));
    switch (*state) {
    // Carries out the command still pending and then forgets it. A light that goes on answering
    // connected is therefore not sent the same command again with every read.
    case State::connected:
        if (m_postConnectCommand == PostConnectCommand::wifiScan) {
            writeWifiScanningState(identifier);
        } else if (m_postConnectCommand == PostConnectCommand::identify) {
            writeIdentifyCommand(identifier);
        }
        m_postConnectCommand = PostConnectCommand::none;
        break;
    // Still busy, so another read is scheduled. The polling goes on until a read brings a state
    // that schedules none; removePeripheral() drops the timer when the connection ends.
    case State::wifiScanning:
    case State::wifiCredentialReceived:
        m_wifiJoin.scheduleStateRead(setupStatus(identifier));
        break;
    // Nothing to do: the networks arrive through wifiScanResults, and wifiScanningResultReceived()
    // reports them.
    case State::wifiScanDone:
        break;
    case State::errorScan:
        // The light's scan failed: no result is coming.
        m_delegate.didFailToReadWiFiNetworksFromBluetooth(identifier);
        break;
    case State::wifiConnected:
        m_wifiJoin.finishJoin(setupStatus(identifier), true);
        break;
    case State::errorWifiCredentialFail:
    case State::errorWifiConnectFail:
    case State::errorWrongPassword:
        m_wifiJoin.finishJoin(setupStatus(identifier), false);
        break;
    default:
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 did read unhandled state: %2").arg(prefix, BluetoothDeviceInfo::name(*state)));
        break;
    }
}

// The pending command is cleared only after an accepted write. When the characteristic is missing
// it stays, and a later connected state tries again.
void BluetoothDeviceSetupManager::writeIdentifyCommand(const QUuid& identifier)
{
    const SetupLink session = link(identifier);
    if (!session.write(ShortId::identify, QByteArrayView(&BluetoothDeviceInfo::identifyByte, 1))) {
        LD_LOG(
            Error, Bluetooth,
            QStringLiteral("%1 could not write identify command, characteristic unavailable").arg(session.logPrefix()));
        return;
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("%1 will write write identify command").arg(session.logPrefix()));
    m_postConnectCommand = PostConnectCommand::none;
}

// --- Certificates ---

void BluetoothDeviceSetupManager::certificateCommandResultReceived(const QUuid& identifier, const QByteArray& value)
{
    // CertificateInstallation is made anew for each answer; what must last from one step to the
    // next lives in the SetupStatus handed to it.
    certificateStepDone(
        identifier,
        CertificateInstallation(link(identifier), setupStatus(identifier), m_dataFolder).answerReceived(value));
}

// The common end of each certificate step, whether it came from ask(), resume(), an answer or a
// refused write. Only complete moves the set-up on to the Wi-Fi scan.
void BluetoothDeviceSetupManager::certificateStepDone(const QUuid& identifier,
                                                      const CertificateInstallation::Outcome& outcome)
{
    switch (outcome.kind) {
    // The next step comes with the light's answer, through valueUpdated().
    case CertificateInstallation::Outcome::Kind::waiting:
        break;
    case CertificateInstallation::Outcome::Kind::complete:
        // The light holds its key now: ours goes with the authority's copy of the server identity.
        setupStatus(identifier).certificateManager.reset();
        // Reported before the scan is started, because a scan that cannot start is reported at
        // once and would otherwise reach the delegate first.
        m_delegate.didUploadCertificatesToBluetoothDevice(identifier);
        writeWifiScanningState(identifier);
        break;
    case CertificateInstallation::Outcome::Kind::failed:
        m_delegate.didFailToUploadCertificatesToBluetoothDevice(identifier, outcome.reason);
        break;
    }
}

// --- Wi-Fi scan and join ---

void BluetoothDeviceSetupManager::writeWifiScanningState(const QUuid& identifier)
{
    // A scan that cannot be started brings no later event, so the failure must be reported here or
    // the delegate would wait for nothing.
    if (!WiFiScanning(link(identifier), setupStatus(identifier)).start()) {
        m_delegate.didFailToReadWiFiNetworksFromBluetooth(identifier);
    }
}

void BluetoothDeviceSetupManager::wifiScanningResultReceived(const QUuid& identifier, const QByteArray& value)
{
    const SetupLink session = link(identifier);
    SetupStatus& status = setupStatus(identifier);
    // The result comes in parts. The delegate hears nothing while parts are outstanding and gets
    // the whole list with the last one.
    switch (WiFiScanning(session, status).partReceived(value)) {
    case BluetoothWiFiScan::Progress::scanning:
        break;
    case BluetoothWiFiScan::Progress::ended:
        m_delegate.didReadWiFiNetworksFromBluetooth(identifier, status.wifiScan->networks());
        break;
    case BluetoothWiFiScan::Progress::endedWithoutNetworks:
        m_delegate.didFailToReadWiFiNetworksFromBluetooth(identifier);
        break;
    }
}

// False for an unlisted light, before a status is created for it; otherwise the join's own answer
// is passed on.
bool BluetoothDeviceSetupManager::setWiFiCredentials(const QUuid& identifier, const BluetoothWiFiInfo& wiFiInfo,
                                                     std::optional<QString> password, WifiConnectionBehavior behavior)
{
    if (isUnknownPeripheral(identifier)) {
        return false;
    }
    // The password is moved, not copied: QString shares its buffer, and a copy left here would
    // keep the characters alive after another holder's wipeText().
    return m_wifiJoin.setWiFiCredentials(setupStatus(identifier), wiFiInfo, std::move(password), behavior);
}
