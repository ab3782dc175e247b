#pragma once

#include "bluetooth/setup/BluetoothAccessState.h"
#include "ui/setup/SetupState.h"

#include <QString>

#include <optional>

// What the window's texts and buttons are worked out from, read afresh from the window whenever one is shown.
struct SetupSnapshot final {
    SetupState state = SetupState::intro;
    // Why Bluetooth cannot be used, from the last report of it.
    std::optional<BluetoothAccessState> bluetoothAccessState;
    // Why the set-up ended early, in setupFailed.
    std::optional<SetupFailure> failure;
    bool certificatesUploaded = false;
    // The last network list holds at least one network.
    bool hasNetworks = false;
    bool wifiConnectionEstablished = false;
    // The selected light's name and the chosen network's SSID, when there are such.
    std::optional<QString> deviceName;
    std::optional<QString> ssid;
    // A row of the accessories list is selected.
    bool hasSelectedDevice = false;
    // A network is chosen and, unless it is open, a password typed.
    bool canConnectWithWiFi = false;
    // The desktop's Bluetooth settings can be opened.
    bool canOpenBluetoothSettings = false;
};
