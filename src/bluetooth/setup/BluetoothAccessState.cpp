/*
 * Turns the radio's state into the reason the set-up cannot use Bluetooth, or into nothing. The
 * radio's state is asked first; only when it says unauthorized does the authorization supply the
 * finer reason.
 */
#include "bluetooth/setup/BluetoothAccessState.h"

#include "bluetooth/radio/BluetoothRadio.h"
#include "bluetooth/records/CaseNames.h"
#include "foundation/logging/Logger.h"

namespace {

// One row for each case of the enum; a new case needs its own row and a larger count.
constexpr CaseNames<BluetoothAccessState, 6> names({{
    {BluetoothAccessState::denied, "denied"},
    {BluetoothAccessState::restricted, "restricted"},
    {BluetoothAccessState::notDetermined, "notDetermined"},
    {BluetoothAccessState::resetting, "resetting"},
    {BluetoothAccessState::unsupported, "unsupported"},
    {BluetoothAccessState::poweredOff, "poweredOff"},
}});

// Called only for a radio in the unauthorized state. If the authorization nevertheless reads
// allowedAlways, the switch is left without a reason and the caller gets none.
std::optional<BluetoothAccessState> unauthorizedState(const BluetoothRadio& radio)
{
    switch (radio.authorization()) {
    case BluetoothRadio::Authorization::notDetermined:
        return BluetoothAccessState::notDetermined;
    case BluetoothRadio::Authorization::restricted:
        LD_LOG(Debug, Bluetooth, QStringLiteral("Bluetooth is restricted on this device"));
        return BluetoothAccessState::restricted;
    case BluetoothRadio::Authorization::denied:
        LD_LOG(Default, Bluetooth, QStringLiteral("The user denied access to bluetooth"));
        return BluetoothAccessState::denied;
    case BluetoothRadio::Authorization::allowedAlways:
        break;
    }
    return std::nullopt;
}

} // namespace

QString bluetoothAccessStateName(BluetoothAccessState state)
{
    return names.name(state);
}

// An empty result does not prove that the radio is usable, because unknown gives one too. A caller
// that needs a working radio has to test for poweredOn itself, as radioStateChanged() does before
// it asks here.
std::optional<BluetoothAccessState> invalidAccessState(const BluetoothRadio& radio)
{
    switch (radio.state()) {
    case BluetoothRadio::State::resetting:
        LD_LOG(Debug, Bluetooth,
               QStringLiteral("Connection with the system service was momentarily lost. Update imminent"));
        return BluetoothAccessState::resetting;
    case BluetoothRadio::State::unsupported:
        LD_LOG(Error, Bluetooth,
               QStringLiteral("Platform does not support the Bluetooth Low Energy Central/Client role"));
        return BluetoothAccessState::unsupported;
    // This state alone does not tell a refusal from a question not yet answered, so the
    // authorization decides.
    case BluetoothRadio::State::unauthorized:
        return unauthorizedState(radio);
    case BluetoothRadio::State::poweredOff:
        LD_LOG(Debug, Bluetooth, QStringLiteral("Bluetooth is currently powered off"));
        return BluetoothAccessState::poweredOff;
    case BluetoothRadio::State::poweredOn:
        break;
    case BluetoothRadio::State::unknown:
        LD_LOG(Error, Bluetooth, QStringLiteral("Unknown bluetooth state %1, ignoring").arg(QStringLiteral("unknown")));
        break;
    }
    return std::nullopt;
}
