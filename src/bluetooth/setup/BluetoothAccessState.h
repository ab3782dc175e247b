#pragma once

#include <QString>

// Why Bluetooth cannot be used for the set-up at the moment.
enum class BluetoothAccessState { denied, restricted, notDetermined, resetting, unsupported, poweredOff };

// The case name, for log lines.
QString bluetoothAccessStateName(BluetoothAccessState state);
