#include "bluetooth/setup/BluetoothAccessState.h"

#include "bluetooth/records/CaseNames.h"

namespace {

constexpr CaseNames<BluetoothAccessState, 6> names({{
    {BluetoothAccessState::denied, "denied"},
    {BluetoothAccessState::restricted, "restricted"},
    {BluetoothAccessState::notDetermined, "notDetermined"},
    {BluetoothAccessState::resetting, "resetting"},
    {BluetoothAccessState::unsupported, "unsupported"},
    {BluetoothAccessState::poweredOff, "poweredOff"},
}});

} // namespace

QString bluetoothAccessStateName(BluetoothAccessState state)
{
    return names.name(state);
}
