#pragma once

#include <QString>

#include <optional>

// The steps of the Bluetooth set-up window, in their raw order.
enum class SetupState {
    intro,
    wifiPairing,
    bluetoothError,
    searchingForAccessories,
    noAccessoriesFound,
    accessories,
    connectingAccessory,
    wifiConfiguration,
    connectingAccessoryToWifi,
    finish,
    // The light reported that it could not join the network, or never said that it did.
    failed,
    // The set-up ended before the light was handed a network (SetupFailure says why).
    setupFailed,
};

// Why a set-up ended before the Wi-Fi join: each gets its own message, so the user learns what to do.
enum class SetupFailure {
    // The light did not take the certificates of the secure channel.
    certificates,
    // The light's Wi-Fi scan failed or found no network it can be given.
    wifiScan,
    // The light dropped the Bluetooth connection, or refused it.
    lostConnection,
    // The light stopped answering in the middle of a step.
    noAnswer,
};

// The pages of the window; several steps share one page.
enum class TabViewIdentifier { intro, wifiPairing, progress, accessories, wifi, finish, error };

class SetupStates final {
public:
    SetupStates() = delete;

    static TabViewIdentifier tab(SetupState state);
    // "intro", "wifiPairing", "progress", "accessories", "wifi", "finish", "error".
    static QString rawValue(TabViewIdentifier tab);
    // Exactly one of the raw values gives its page; any other text none.
    static std::optional<TabViewIdentifier> tabViewIdentifier(const QString& rawValue);
    // The case name, for log lines.
    static QString name(SetupState state);
};
