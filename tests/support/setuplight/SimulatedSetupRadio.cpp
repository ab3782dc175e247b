/*
 * Connects a central to simulated lights held in m_lights, with the event loop standing in for the
 * air. Requests do not answer directly: they queue an outcome through later(), which checks the
 * connection or scan again when it runs, acts on the light and emits the signal. A central
 * therefore has to go through connecting, discovering services and discovering characteristics in
 * that order, as each stage sets the flag the next one needs. m_pending counts the queued
 * outcomes, which is how settle() knows when the radio is quiet.
 */
#include "tests/support/setuplight/SimulatedSetupRadio.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

using ShortId = SimulatedSetupLight::ShortId;

QUuid setupService()
{
    return BluetoothDeviceInfo::uuid(ShortId::setupService);
}

} // namespace

SimulatedSetupRadio::SimulatedSetupRadio(QObject* parent) : BluetoothRadio(parent) {}

SimulatedSetupRadio::~SimulatedSetupRadio() = default;

// Outcomes run in the order they were queued. With the radio as their context object, those still
// waiting when it is destroyed are discarded rather than run on a dead object.
void SimulatedSetupRadio::later(std::function<void()> outcome)
{
    ++m_pending;
    QMetaObject::invokeMethod(
        this,
        [this, outcome = std::move(outcome)] {
            // Lowered before the outcome runs; whatever that queues raises the count again, so
            // settle() goes on until the whole chain is done.
            --m_pending;
            outcome();
        },
        Qt::QueuedConnection);
}

void SimulatedSetupRadio::setState(State state, Authorization authorization)
{
    m_state = state;
    m_authorization = authorization;
    if (m_started) {
        // Losing power ends the scan for good: a return to poweredOn does not resume it, and the
        // central has to call startScan() again. Connections are left as they are.
        if (state != State::poweredOn) {
            m_scanning = false;
        }
        later([this] { emit stateChanged(); });
    }
}

// The returned reference stays good for the radio's life: lights are never removed, and drop()
// moves only the pointer, not the light.
SimulatedSetupLight& SimulatedSetupRadio::addLight(SimulatedSetupLight::Options options)
{
    const QUuid identifier = QUuid::createUuid();
    Peripheral& peripheral = m_lights[identifier];
    peripheral.light = std::make_unique<SimulatedSetupLight>(identifier, std::move(options));
    // The notifier keeps the identifier and looks the light up on delivery, so a notification
    // still queued when the connection drops is not delivered.
    peripheral.light->setNotifier([this, identifier](ShortId characteristic, const QByteArray& value) {
        later([this, identifier, characteristic, value] {
            if (connectedPeripheral(identifier) != nullptr) {
                emit valueUpdated(identifier, BluetoothDeviceInfo::uuid(characteristic), value);
            }
        });
    });
    if (m_scanning) {
        advertise(identifier);
    }
    return *peripheral.light;
}

void SimulatedSetupRadio::advertise(const QUuid& identifier)
{
    later([this, identifier] {
        // Tested again on delivery, so an advertisement queued before stopScan() is not reported
        // after it.
        if (m_scanning) {
            emit discovered(identifier, m_lights.at(identifier).light->options().advertisement);
        }
    });
}

void SimulatedSetupRadio::start()
{
    m_started = true;
    ++m_startCount;
    later([this] { emit stateChanged(); });
}

// The service filter is ignored: every light is reported once per call, even one that does not
// advertise the set-up service.
void SimulatedSetupRadio::startScan(const std::vector<QUuid>&)
{
    if (m_state != State::poweredOn) {
        return;
    }
    m_scanning = true;
    for (const auto& [identifier, peripheral] : m_lights) {
        advertise(identifier);
    }
}

void SimulatedSetupRadio::stopScan()
{
    m_scanning = false;
}

void SimulatedSetupRadio::connectPeripheral(const QUuid& identifier)
{
    later([this, identifier] {
        Peripheral& peripheral = m_lights.at(identifier);
        // Read when the outcome runs, so a change to the light's options before then still counts.
        if (peripheral.light->options().refusesConnection) {
            emit failedToConnect(identifier, QStringLiteral("connection refused"));
            return;
        }
        peripheral.connected = true;
        emit connected(identifier);
    });
}

void SimulatedSetupRadio::drop(const QUuid& identifier)
{
    Peripheral& peripheral = m_lights.at(identifier);
    if (!peripheral.connected) {
        return;
    }
    // Keeps the light and resets the three flags, so services and characteristics must be
    // discovered anew after a reconnection. The light's own state, credential and counters
    // survive.
    peripheral = Peripheral{std::move(peripheral.light)};
    for (const ShortId characteristic : SimulatedSetupLight::allCharacteristics()) {
        peripheral.light->setNotifying(characteristic, false);
    }
    later([this, identifier] { emit disconnected(identifier, {}); });
}

void SimulatedSetupRadio::cancelConnection(const QUuid& identifier)
{
    drop(identifier);
}

void SimulatedSetupRadio::disconnectLight(const QUuid& identifier)
{
    drop(identifier);
}

// Null both for an unknown light and for one not connected. Callers ask when their outcome runs,
// so a request overtaken by a drop ends without a signal.
SimulatedSetupRadio::Peripheral* SimulatedSetupRadio::connectedPeripheral(const QUuid& identifier)
{
    const auto found = m_lights.find(identifier);
    return found == m_lights.end() || !found->second.connected ? nullptr : &found->second;
}

void SimulatedSetupRadio::discoverServices(const QUuid& identifier)
{
    later([this, identifier] {
        if (Peripheral* peripheral = connectedPeripheral(identifier)) {
            peripheral->servicesDiscovered = true;
            emit servicesDiscovered(identifier);
        }
    });
}

void SimulatedSetupRadio::discoverCharacteristics(const QUuid& identifier, const QUuid& service)
{
    later([this, identifier, service] {
        Peripheral* peripheral = connectedPeripheral(identifier);
        // Without a finished service discovery the request goes unanswered.
        if (peripheral != nullptr && peripheral->servicesDiscovered) {
            peripheral->characteristicsDiscovered = true;
            emit characteristicsDiscovered(identifier, service);
        }
    });
}

std::vector<QUuid> SimulatedSetupRadio::services(const QUuid& identifier) const
{
    const auto found = m_lights.find(identifier);
    // No separate connection check is needed, as drop() clears this flag.
    if (found == m_lights.end() || !found->second.servicesDiscovered) {
        return {};
    }
    // A battery service first, as lights often have one: the set-up service is looked for, not assumed first.
    std::vector<QUuid> result{QUuid(QStringLiteral("{0000180f-0000-1000-8000-00805f9b34fb}"))};
    if (found->second.light->options().hasSetupService) {
        result.push_back(setupService());
    }
    return result;
}

std::vector<QUuid> SimulatedSetupRadio::characteristics(const QUuid& identifier, const QUuid& service) const
{
    const auto found = m_lights.find(identifier);
    if (found == m_lights.end() || !found->second.characteristicsDiscovered || service != setupService()) {
        return {};
    }
    std::vector<QUuid> result;
    for (const ShortId characteristic : found->second.light->options().characteristics) {
        result.push_back(BluetoothDeviceInfo::uuid(characteristic));
    }
    return result;
}

// Searches only what this light offers. A characteristic left out of its options gives no value,
// and reads, writes and notification switches on it then end silently, with no signal.
std::optional<ShortId> SimulatedSetupRadio::shortId(const QUuid& peripheral, const QUuid& characteristic) const
{
    const auto found = m_lights.find(peripheral);
    if (found == m_lights.end()) {
        return std::nullopt;
    }
    for (const ShortId candidate : found->second.light->options().characteristics) {
        if (BluetoothDeviceInfo::uuid(candidate) == characteristic) {
            return candidate;
        }
    }
    return std::nullopt;
}

void SimulatedSetupRadio::writeWithResponse(const QUuid& identifier, const QUuid&, const QUuid& characteristic,
                                            QByteArrayView value)
{
    const std::optional<ShortId> target = shortId(identifier, characteristic);
    if (!target) {
        return;
    }
    // Recorded when asked for, so writes() also holds those the light refuses or that a drop keeps
    // from arriving.
    m_writes.push_back({identifier, *target, value.toByteArray()});
    // The view does not own its bytes, so the outcome carries a copy that outlives the caller's
    // buffer.
    later([this, identifier, characteristic, target, bytes = value.toByteArray()] {
        if (Peripheral* peripheral = connectedPeripheral(identifier)) {
            emit valueWritten(identifier, characteristic, peripheral->light->write(*target, bytes));
        }
    });
}

void SimulatedSetupRadio::read(const QUuid& identifier, const QUuid&, const QUuid& characteristic)
{
    const std::optional<ShortId> target = shortId(identifier, characteristic);
    if (!target) {
        return;
    }
    later([this, identifier, characteristic, target] {
        if (Peripheral* peripheral = connectedPeripheral(identifier)) {
            // Notifications set off by this read are queued behind it: the central sees
            // wifiScanDone first and the scan parts afterwards.
            emit valueUpdated(identifier, characteristic, peripheral->light->read(*target));
        }
    });
}

void SimulatedSetupRadio::setNotifying(const QUuid& identifier, const QUuid&, const QUuid& characteristic, bool enabled)
{
    const std::optional<ShortId> target = shortId(identifier, characteristic);
    if (!target) {
        return;
    }
    later([this, identifier, characteristic, target, enabled] {
        if (Peripheral* peripheral = connectedPeripheral(identifier)) {
            peripheral->light->setNotifying(*target, enabled);
            emit notificationStateUpdated(identifier, characteristic, {});
        }
    });
}

QString SimulatedSetupRadio::description(const QUuid& identifier) const
{
    const auto found = m_lights.find(identifier);
    const QString name = found == m_lights.end() ? QString() : found->second.light->options().localName;
    return QStringLiteral("%1 (%2)").arg(name, identifier.toString(QUuid::WithoutBraces));
}

bool SimulatedSetupRadio::settle()
{
    // Bounded: a flow that keeps the radio busy for ever is a fault to report, not to wait out.
    for (int round = 0; m_pending > 0 && round < 100000; ++round) {
        QCoreApplication::processEvents();
    }
    return m_pending == 0;
}
