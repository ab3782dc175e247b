#pragma once

#include <QString>

#include <optional>

class BluetoothRadio;

// Why Bluetooth cannot be used for the set-up at the moment.
enum class BluetoothAccessState { denied, restricted, notDetermined, resetting, unsupported, poweredOff };

// The case name, for log lines.
QString bluetoothAccessStateName(BluetoothAccessState state);

// Why the radio cannot serve the set-up now, with the reason logged; none when it is powered on, when the user's
// permission is granted, and for a state the radio does not know (logged as such).
std::optional<BluetoothAccessState> invalidAccessState(const BluetoothRadio& radio);
