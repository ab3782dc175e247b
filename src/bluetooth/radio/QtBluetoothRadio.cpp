/*
 * Turns Qt Bluetooth's discovery agent, controllers and service objects into calls and signals
 * keyed by UUID. A discovered device gets an entry in m_peripherals, which the later calls look
 * up. The order matters: connecting creates the controller, service discovery must finish before
 * discoverCharacteristics() can create a service object, and that object's details must arrive
 * before characteristics can be listed, read or written. Results come back as signals. A
 * connection that fails or closes ends in forget(), which keeps the device's entry so that it can
 * be connected again.
 */
#include "bluetooth/radio/QtBluetoothRadio.h"

#include "bluetooth/records/LittleEndianFields.h"
#include "foundation/logging/Logger.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>

namespace {

// Peripheral identifiers are name-based UUIDs of the Bluetooth address under this namespace, so a light keeps its
// identifier for as long as its address stays.
const QUuid peripheralNamespace(QStringLiteral("{6f1c1d52-5a43-4be5-9c1e-0b8f3a7e2d41}"));

// A version 5 UUID is a hash of namespace and address text, so nothing has to be stored to
// recognise a device after a restart. Changing either input renames the devices.
QUuid peripheralIdentifier(const QBluetoothDeviceInfo& info)
{
    return QUuid::createUuidV5(peripheralNamespace, info.address().toString());
}

SetupAdvertisement advertisement(const QBluetoothDeviceInfo& info)
{
    SetupAdvertisement result;
    // QBluetoothUuid derives from QUuid and holds 16-bit and 32-bit ids in full 128-bit form, so
    // the copies compare as plain UUIDs.
    for (const QBluetoothUuid& uuid : info.serviceUuids()) {
        result.serviceUuids.push_back(uuid);
    }
    const QList<quint16> manufacturers = info.manufacturerIds();
    // Only the first company's entry is carried over; with none, manufacturerData keeps its
    // default.
    if (!manufacturers.isEmpty()) {
        // Qt hands the company number apart from its data; the filter reads the field as it stood on air.
        QByteArray data;
        // A company number of 0x1234 goes in as the bytes 34 12, ahead of its data.
        appendLittleEndian(data, manufacturers.first());
        data.append(info.manufacturerData(manufacturers.first()));
        result.manufacturerData = data;
    }
    // Unknown on BlueZ (see the class comment): a light that takes no connection drops out when it fails to connect.
    result.connectable = true;
    return result;
}

// BlueZ answers a caller that its policy refuses with org.bluez.Error.NotPermitted or D-Bus's AccessDenied.
bool isAccessDenied(const QBluetoothDeviceDiscoveryAgent& agent)
{
    if (agent.error() == QBluetoothDeviceDiscoveryAgent::MissingPermissionsError) {
        return true;
    }
    // Other error codes are judged by their text. The match is case-sensitive, and leaving off the
    // first letter lets it find both "Permission" and "permission".
    const QString text = agent.errorString();
    return text.contains(QLatin1String("NotPermitted")) || text.contains(QLatin1String("AccessDenied")) ||
           text.contains(QLatin1String("ermission"));
}

} // namespace

QtBluetoothRadio::QtBluetoothRadio(QObject* parent) : BluetoothRadio(parent) {}

QtBluetoothRadio::~QtBluetoothRadio()
{
    stopScan();
    // Deleted here, while the table their handlers use still exists, and unheard: a controller going down reports
    // its disconnection.
    for (auto& [identifier, peripheral] : m_peripherals) {
        if (peripheral.controller) {
            peripheral.controller->disconnect(this);
            // The controller's service objects are its children and are deleted with it.
            delete peripheral.controller.data();
        }
    }
}

void QtBluetoothRadio::start()
{
    if (!m_localDevice) {
        m_localDevice = std::make_unique<QBluetoothLocalDevice>();
        // The signal's mode argument is dropped: readLocalDevice() asks the device again, so first
        // and later reports take the same path.
        connect(m_localDevice.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
                &QtBluetoothRadio::readLocalDevice);
    }
    // The first state arrives like every later one, after the call has returned.
    QMetaObject::invokeMethod(this, &QtBluetoothRadio::readLocalDevice, Qt::QueuedConnection);
}

// Validity is tested before the host mode is asked for, and a mode other than powered off counts
// as poweredOn. No authorization is passed, so a denial left by a failed scan gives way to
// allowedAlways here.
void QtBluetoothRadio::readLocalDevice()
{
    if (!m_localDevice || !m_localDevice->isValid()) {
        updateState(State::unsupported);
    } else if (m_localDevice->hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        updateState(State::poweredOff);
    } else {
        updateState(State::poweredOn);
    }
}

// Both fields are set before the signal, so a listener reading state() and authorization() sees a
// matching pair. The signal goes out even when neither value changed.
void QtBluetoothRadio::updateState(State state, Authorization authorization)
{
    m_state = state;
    m_authorization = authorization;
    emit stateChanged();
}

void QtBluetoothRadio::startScan(const std::vector<QUuid>&)
{
    // Qt cannot ask BlueZ for a service filter; the set-up filters each advertisement itself.
    if (!m_agent) {
        m_agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
        // Zero means no time limit: the scan runs until stopScan() or an error ends it.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                &QtBluetoothRadio::handleDevice);
        // An update to a known device takes the same path as a first sighting, so changed
        // advertisement data is emitted again under the same identifier.
        connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { handleDevice(info); });
        connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &QtBluetoothRadio::scanFailed);
    }
    // The agent is kept between scans, and a call during a running scan changes nothing.
    if (!m_agent->isActive()) {
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }
}

// Does nothing before the first scan. The devices found so far stay in m_peripherals and can still
// be connected.
void QtBluetoothRadio::stopScan()
{
    if (m_agent && m_agent->isActive()) {
        m_agent->stop();
    }
}

// Runs as a slot of m_agent, so the agent exists here. The error becomes a radio state, which
// listeners learn of through stateChanged.
void QtBluetoothRadio::scanFailed()
{
    LD_LOG(Error, Bluetooth,
           QStringLiteral("Bluetooth scan failed: %1 (%2)")
               .arg(m_agent->errorString(), QString::number(m_agent->error())));
    switch (m_agent->error()) {
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        updateState(State::poweredOff);
        break;
    case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
    case QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError:
    case QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod:
        updateState(State::unsupported);
        break;
    default:
        // BlueZ's backend reports a missing adapter as an input/output error too.
        if (isAccessDenied(*m_agent)) {
            updateState(State::unauthorized, Authorization::denied);
        } else if (!m_localDevice || !m_localDevice->isValid()) {
            updateState(State::unsupported);
        } else {
            // The adapter is valid and nothing points to a refusal, so the cause stays open.
            updateState(State::unknown);
        }
        break;
    }
}

void QtBluetoothRadio::handleDevice(const QBluetoothDeviceInfo& info)
{
    // Tests one bit, not equality: a device offering both classic Bluetooth and Low Energy passes,
    // a classic-only one is dropped.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) {
        return;
    }
    const QUuid identifier = peripheralIdentifier(info);
    // Creates the entry on first sight and later replaces only its info, so a running connection
    // keeps its controller and queues. It is stored before the signal so that a listener can call
    // connectPeripheral() at once.
    m_peripherals[identifier].info = info;
    emit discovered(identifier, advertisement(info));
}

// Ignored for an unknown identifier and while a controller exists, whether still connecting or
// connected. A new attempt becomes possible once forget() has cleared the controller.
void QtBluetoothRadio::connectPeripheral(const QUuid& identifier)
{
    const auto found = m_peripherals.find(identifier);
    if (found == m_peripherals.end() || found->second.controller) {
        return;
    }
    Peripheral& peripheral = found->second;
    QLowEnergyController* controller = QLowEnergyController::createCentral(peripheral.info, this);
    // Stored before connectToDevice(), because forget() ignores an entry without a controller and
    // would drop an early failure.
    peripheral.controller = controller;
    connect(controller, &QLowEnergyController::connected, this, [this, identifier] {
        // This flag later decides whether forget() reports a lost connection or a failed attempt.
        m_peripherals[identifier].connected = true;
        emit connected(identifier);
    });
    connect(controller, &QLowEnergyController::disconnected, this, [this, identifier] { forget(identifier, {}); });
    // An error after connecting ends the entry's connection as well. If disconnected follows the
    // error, forget() finds no controller and reports nothing twice.
    connect(controller, &QLowEnergyController::errorOccurred, this,
            [this, identifier, controller] { forget(identifier, controller->errorString()); });
    connect(controller, &QLowEnergyController::discoveryFinished, this,
            [this, identifier] { emit servicesDiscovered(identifier); });
    controller->connectToDevice();
}

void QtBluetoothRadio::forget(const QUuid& identifier, const QString& error)
{
    const auto found = m_peripherals.find(identifier);
    if (found == m_peripherals.end() || !found->second.controller) {
        return;
    }
    Peripheral& peripheral = found->second;
    // Read before the reset below, since it selects the signal at the end.
    const bool wasConnected = peripheral.connected;
    // The controller may be the sender of the signal being handled.
    peripheral.controller->deleteLater();
    // Deletion is deferred, so the pointer must be cleared by hand. With the entry reset before
    // the signals, a listener can reconnect from inside its handler.
    peripheral.controller = nullptr;
    peripheral.connected = false;
    peripheral.services.clear();
    // Writes still waiting get no valueWritten of their own; the signal below is their only
    // report.
    peripheral.pendingWrites.clear();
    if (wasConnected) {
        emit disconnected(identifier, error);
    } else {
        emit failedToConnect(identifier, error);
    }
}

// Only asks for the disconnection. The entry changes when the controller's disconnected signal
// reaches forget().
void QtBluetoothRadio::cancelConnection(const QUuid& identifier)
{
    const auto found = m_peripherals.find(identifier);
    if (found != m_peripherals.end() && found->second.controller) {
        found->second.controller->disconnectFromDevice();
    }
}

void QtBluetoothRadio::discoverServices(const QUuid& identifier)
{
    const auto found = m_peripherals.find(identifier);
    if (found != m_peripherals.end() && found->second.controller) {
        found->second.controller->discoverServices();
    }
}

// Empty for an unknown or unconnected device, and until discovery has found services.
std::vector<QUuid> QtBluetoothRadio::services(const QUuid& identifier) const
{
    std::vector<QUuid> result;
    const auto found = m_peripherals.find(identifier);
    if (found != m_peripherals.end() && found->second.controller) {
        for (const QBluetoothUuid& uuid : found->second.controller->services()) {
            result.push_back(uuid);
        }
    }
    return result;
}

void QtBluetoothRadio::discoverCharacteristics(const QUuid& identifier, const QUuid& serviceUuid)
{
    const auto found = m_peripherals.find(identifier);
    if (found == m_peripherals.end() || !found->second.controller) {
        return;
    }
    QLowEnergyController* controller = found->second.controller;
    // Owned by the controller: the service objects go with the connection.
    QLowEnergyService* service = controller->createServiceObject(QBluetoothUuid(serviceUuid), controller);
    // Null when service discovery has not found this UUID; nothing is stored then.
    if (service == nullptr) {
        return;
    }
    found->second.services[serviceUuid] = service;
    // The handlers are connected before the details are requested, so no state change is missed.
    watchService(identifier, service);
    service->discoverDetails();
}

void QtBluetoothRadio::watchService(const QUuid& identifier, QLowEnergyService* service)
{
    const QUuid serviceUuid = service->serviceUuid();
    connect(service, &QLowEnergyService::stateChanged, this,
            [this, identifier, serviceUuid](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered) {
                    emit characteristicsDiscovered(identifier, serviceUuid);
                }
            });
    // Shared by success and failure. With writes to A and then B waiting, the first answer reports
    // A and the second B, whichever of them failed.
    const auto confirmWrite = [this, identifier, serviceUuid](const QString& error) {
        std::deque<QUuid>& pending = m_peripherals[identifier].pendingWrites[serviceUuid];
        // forget() may have emptied the queue while the service object still awaits its deferred
        // deletion.
        if (pending.empty()) {
            return;
        }
        // Copied because pop_front() destroys the element, and popped before the signal so that a
        // listener can queue its next write from the handler.
        const QUuid characteristic = pending.front();
        pending.pop_front();
        emit valueWritten(identifier, characteristic, error);
    };
    // Success also takes its characteristic from the queue, which keeps the queue in step with the
    // answers.
    connect(service, &QLowEnergyService::characteristicWritten, this,
            [confirmWrite](const QLowEnergyCharacteristic&, const QByteArray&) { confirmWrite({}); });
    // Read answers and notifications both come out as valueUpdated, so a listener cannot tell them
    // apart.
    connect(service, &QLowEnergyService::characteristicRead, this,
            [this, identifier](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                emit valueUpdated(identifier, characteristic.uuid(), value);
            });
    connect(service, &QLowEnergyService::characteristicChanged, this,
            [this, identifier](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                emit valueUpdated(identifier, characteristic.uuid(), value);
            });
    // A Qt descriptor does not tell which characteristic it belongs to, so the service's
    // characteristics are searched for it. Switching on and switching off give the same signal.
    connect(service, &QLowEnergyService::descriptorWritten, this,
            [this, identifier, service](const QLowEnergyDescriptor& descriptor, const QByteArray&) {
                for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
                    if (characteristic.descriptors().contains(descriptor)) {
                        emit notificationStateUpdated(identifier, characteristic.uuid(), {});
                    }
                }
            });
    connect(service, &QLowEnergyService::errorOccurred, this,
            [confirmWrite, service](QLowEnergyService::ServiceError error) {
                // A failed write must leave the queue too, or later answers on this service would
                // be credited to the wrong characteristic.
                if (error == QLowEnergyService::CharacteristicWriteError) {
                    confirmWrite(QStringLiteral("characteristic write failed (%1)").arg(service->error()));
                }
            });
}

// Null for an unknown device, a service without an object, or an object already deleted, which the
// QPointer shows. Callers test for it.
QLowEnergyService* QtBluetoothRadio::service(const QUuid& identifier, const QUuid& serviceUuid) const
{
    const auto found = m_peripherals.find(identifier);
    if (found == m_peripherals.end()) {
        return nullptr;
    }
    const auto service = found->second.services.find(serviceUuid);
    return service == found->second.services.end() ? nullptr : service->second.data();
}

std::vector<QUuid> QtBluetoothRadio::characteristics(const QUuid& identifier, const QUuid& serviceUuid) const
{
    std::vector<QUuid> result;
    if (const QLowEnergyService* found = service(identifier, serviceUuid)) {
        for (const QLowEnergyCharacteristic& characteristic : found->characteristics()) {
            result.push_back(characteristic.uuid());
        }
    }
    return result;
}

void QtBluetoothRadio::writeWithResponse(const QUuid& identifier, const QUuid& serviceUuid,
                                         const QUuid& characteristicUuid, QByteArrayView value)
{
    QLowEnergyService* found = service(identifier, serviceUuid);
    if (found == nullptr) {
        return;
    }
    const QLowEnergyCharacteristic characteristic = found->characteristic(QBluetoothUuid(characteristicUuid));
    // Checked before queueing, so that the queue holds only writes handed to Qt.
    if (!characteristic.isValid()) {
        return;
    }
    // Queued first, because an error raised during the call already looks for its entry.
    m_peripherals[identifier].pendingWrites[serviceUuid].push_back(characteristicUuid);
    // toByteArray() copies the bytes, so the caller's view needs to last only for this call.
    found->writeCharacteristic(characteristic, value.toByteArray(), QLowEnergyService::WriteWithResponse);
}

void QtBluetoothRadio::read(const QUuid& identifier, const QUuid& serviceUuid, const QUuid& characteristicUuid)
{
    QLowEnergyService* found = service(identifier, serviceUuid);
    if (found == nullptr) {
        return;
    }
    const QLowEnergyCharacteristic characteristic = found->characteristic(QBluetoothUuid(characteristicUuid));
    if (characteristic.isValid()) {
        // The value arrives later through valueUpdated.
        found->readCharacteristic(characteristic);
    }
}

void QtBluetoothRadio::setNotifying(const QUuid& identifier, const QUuid& serviceUuid, const QUuid& characteristicUuid,
                                    bool enabled)
{
    QLowEnergyService* found = service(identifier, serviceUuid);
    if (found == nullptr) {
        return;
    }
    const QLowEnergyDescriptor configuration =
        found->characteristic(QBluetoothUuid(characteristicUuid))
            .descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    // An unknown characteristic ends here too, since it yields an invalid descriptor. This report
    // is emitted before the call returns, whereas success waits for descriptorWritten.
    if (!configuration.isValid()) {
        emit notificationStateUpdated(identifier, characteristicUuid,
                                      QStringLiteral("no client characteristic configuration"));
        return;
    }
    // Writes 01 00 to enable notifications or 00 00 to disable them; indications are not
    // requested.
    found->writeDescriptor(configuration, enabled ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                  : QLowEnergyCharacteristic::CCCDDisable);
}

QString QtBluetoothRadio::description(const QUuid& identifier) const
{
    const auto found = m_peripherals.find(identifier);
    if (found == m_peripherals.end()) {
        return identifier.toString(QUuid::WithoutBraces);
    }
    // Both arguments are filled in by one arg() call, so a device name containing "%2" is left as
    // it is.
    return QStringLiteral("%1 (%2)").arg(found->second.info.name(), found->second.info.address().toString());
}
