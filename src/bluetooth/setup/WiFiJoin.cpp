/*
 * Hands a light its network in two steps and reports how the join ends. The connection behaviour
 * is written first; when its value comes back, the credential kept in the SetupStatus is written,
 * a time limit is started for a light that needs one, and the state is read. An IP address or a
 * finished join clears the time limit, so it cannot report a failure afterwards. Both timers live
 * in the SetupStatus, one pair for each light.
 */
#include "bluetooth/setup/WiFiJoin.h"

#include "bluetooth/setup/BluetoothDeviceSetupDelegate.h"
#include "bluetooth/setup/SetupStatus.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"

#include <array>
#include <utility>

namespace {

using ShortId = BluetoothDeviceInfo::ShortId;

} // namespace

WiFiJoin::WiFiJoin(BluetoothRadio& radio, Clock& clock, BluetoothDeviceSetupDelegate& delegate, QObject* parent)
    : QObject(parent), m_radio(radio), m_clock(clock), m_delegate(delegate)
{
}

SetupLink WiFiJoin::link(const QUuid& identifier) const
{
    return SetupLink(m_radio, identifier);
}

bool WiFiJoin::setWiFiCredentials(SetupStatus& status, const BluetoothWiFiInfo& wiFiInfo,
                                  std::optional<QString> password, WifiConnectionBehavior behavior)
{
    // Stored before the write, because wifiConnectionBehaviorReceived takes the credential from
    // the status once the light answers. An earlier choice is replaced.
    status.wifiCredential.emplace(wiFiInfo, std::move(password));
    return writeWiFiConnectionBehavior(status.peripheralIdentifier, behavior);
}

bool WiFiJoin::writeWiFiConnectionBehavior(const QUuid& identifier, WifiConnectionBehavior behavior)
{
    const SetupLink session = link(identifier);
    // The behaviour travels as a single byte, the enum's value, and is read back in the same form.
    const char byte = static_cast<char>(behavior);
    if (!session.has(ShortId::wifiConnectionBehavior)) {
        return false;
    }
    LD_LOG(Debug, Bluetooth,
           QStringLiteral("%1 will set connection behavior to %2")
               .arg(session.logPrefix(), BluetoothDeviceInfo::name(behavior)));
    return session.write(ShortId::wifiConnectionBehavior, QByteArrayView(&byte, 1));
}

void WiFiJoin::wifiConnectionBehaviorReceived(SetupStatus& status, const QByteArray& value)
{
    // An empty value has no byte to decode and is no echo, so the credential is not sent for it.
    if (value.isEmpty()) {
        return;
    }
    // The decoded behaviour serves only the log: an unknown byte shows as "nil", and the
    // credential is still sent.
    const std::optional<WifiConnectionBehavior> behavior =
        BluetoothDeviceInfo::behavior(static_cast<quint8>(value.at(0)));
    const QString behaviorText = behavior ? BluetoothDeviceInfo::name(*behavior) : QStringLiteral("nil");
    if (!status.wifiCredential) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("Do not have any wifi credentials after setting the connection behavior to %1")
                   .arg(behaviorText));
        return;
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("Received connection behavior %1").arg(behaviorText));
    if (!writeWiFiCredential(status)) {
        LD_LOG(Error, Bluetooth, QStringLiteral("Could not set wifi credentials"));
        // Left unsaid, the set-up would wait for a join that never starts.
        m_delegate.bluetoothDidFailToConnectToWiFi(status.peripheralIdentifier);
    }
}

// Returns false, with nothing written, when the characteristic is missing or the payload holds no
// bytes; the caller turns that into a failure report.
bool WiFiJoin::writeWiFiCredential(SetupStatus& status)
{
    const QUuid identifier = status.peripheralIdentifier;
    const SetupLink session = link(identifier);
    if (!session.has(ShortId::wifiCredential)) {
        return false;
    }
    const BluetoothWiFiCredential::Result payload = status.wifiCredential->payload();
    const SecretBytes* bytes = std::get_if<SecretBytes>(&payload);
    if (bytes == nullptr) {
        return false;
    }
    LD_LOG(Debug, Bluetooth, QStringLiteral("Sending WiFi credentials (%1 bytes)").arg(bytes->size()));
    session.write(ShortId::wifiCredential, bytes->view());
    // An unset marker counts as no. Where a limit is needed, the new timer replaces and destroys
    // an earlier one, so a credential sent again gets the full time.
    if (status.needWiFiCredentialFailedTimer.value_or(false)) {
        status.wiFiCredentialFailedTimer = m_clock.createTimer(Timer::Mode::singleShot);
        connect(status.wiFiCredentialFailedTimer.get(), &Timer::timeout, this,
                [this, identifier] { m_delegate.bluetoothDidFailToConnectToWiFi(identifier); });
        status.wiFiCredentialFailedTimer->start(wiFiCredentialFailedTimeout);
    }
    // The first state read follows the credential write; scheduleStateRead times the later ones.
    readState(identifier);
    return true;
}

// The credential is not needed once it has been written, so it is wiped in place; the optional
// itself stays set.
void WiFiJoin::wifiCredentialWritten(SetupStatus& status)
{
    if (status.wifiCredential) {
        status.wifiCredential->wipe();
    }
}

void WiFiJoin::ipAddressReceived(SetupStatus& status, const QByteArray& value)
{
    // A null value clears the stored address, while a non-null one shorter than four bytes leaves
    // it as it was. Neither is reported, and neither stops the time limit.
    if (value.isNull()) {
        status.ipAddresse.reset();
        return;
    }
    if (value.size() < 4) {
        return;
    }
    std::array<quint8, 4> address{};
    for (std::size_t i = 0; i < address.size(); ++i) {
        address[i] = static_cast<quint8>(value.at(static_cast<qsizetype>(i)));
    }
    status.ipAddresse = address;
    // Having an address ends the wait for the join, so the time limit goes before the delegate is
    // told.
    status.wiFiCredentialFailedTimer.reset();
    m_delegate.bluetoothDidReceiveIPAddress(
        status.peripheralIdentifier,
        QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]));
}

void WiFiJoin::readState(const QUuid& identifier)
{
    const SetupLink session = link(identifier);
    if (session.read(ShortId::state)) {
        LD_LOG(Debug, Bluetooth, QStringLiteral("%1 will read state characteristic").arg(session.logPrefix()));
    } else {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("%1 could not read state characteristic, characteristic unavailable")
                   .arg(session.logPrefix()));
    }
}

// The timer is made once per status and reused. It is single-shot, so each further read needs
// another call here.
void WiFiJoin::scheduleStateRead(SetupStatus& status)
{
    if (!status.statePollTimer) {
        status.statePollTimer = m_clock.createTimer(Timer::Mode::singleShot);
        // The callback keeps the identifier rather than a reference to the status, since readState
        // needs nothing else.
        connect(status.statePollTimer.get(), &Timer::timeout, this,
                [this, identifier = status.peripheralIdentifier] { readState(identifier); });
    }
    status.statePollTimer->start(statePollInterval);
}

void WiFiJoin::finishJoin(SetupStatus& status, bool joined)
{
    // Dropped before the report, so the time limit cannot add a failure after the join's result.
    status.wiFiCredentialFailedTimer.reset();
    if (joined) {
        m_delegate.bluetoothDidConnectToWiFi(status.peripheralIdentifier);
    } else {
        m_delegate.bluetoothDidFailToConnectToWiFi(status.peripheralIdentifier);
    }
}
