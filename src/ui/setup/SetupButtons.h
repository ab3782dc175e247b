#pragma once

#include "ui/setup/SetupSnapshot.h"

#include <QString>

// What a button of the set-up window does when pressed.
enum class SetupAction {
    none,
    closeWindow,
    goToPreviousTab,
    setupSelectedDevice,
    connectSelectedDeviceWithWiFi,
    openBluetoothSettings,
};

// A button's title and action in one step of the wizard. A button without an action is disabled; the back and the
// error page's button are hidden without a title.
struct SetupButton final {
    QString title;
    SetupAction action = SetupAction::none;
    bool operator==(const SetupButton&) const = default;
};

// The three buttons at the bottom of the set-up window, worked out from the step on every read. Wherever the set-up
// can end in an error, that page offers a way on: there is no step that only waits with every button disabled, apart
// from the Wi-Fi join, which the window bounds itself.
class SetupButtons final {
public:
    SetupButtons() = delete;

    // "OK" or "Connect".
    static SetupButton ok(const SetupSnapshot& snapshot);
    static SetupButton cancel(const SetupSnapshot& snapshot);
    static SetupButton back(const SetupSnapshot& snapshot);
    // What Escape and the close key (Ctrl+W) do: what Cancel does; where Cancel is disabled because the set-up is
    // over (its last pages), OK's closing of the window; during the Wi-Fi join, which neither button may break off,
    // nothing.
    static SetupAction closeKeys(const SetupSnapshot& snapshot);
};
