/*
 * Works out the title and action of each bottom button from the snapshot alone, keeping nothing
 * between calls. The ok, cancel and back methods each switch over the state, while closeKeys asks
 * cancel and ok and so follows their changes by itself. The switches have no default label, so a
 * compiler that warns about unhandled enumerators points to a state left out. Such a state would
 * get a disabled OK, a Cancel that closes the window and a disabled Back.
 */
#include "ui/setup/SetupButtons.h"

#include "ui/kit/TextContext.h"

namespace {

constexpr TextContext buttonText{"BluetoothSetupWindowController", "Bluetooth set-up button"};

SetupButton okButton(SetupAction action = SetupAction::none)
{
    return {buttonText("OK"), action};
}

// Keeps the title when disabled and drops only the action, so the button stays in view while a
// choice is still to be made.
SetupButton connectButton(bool enabled, SetupAction action)
{
    return {buttonText("Connect"), enabled ? action : SetupAction::none};
}

} // namespace

SetupButton SetupButtons::ok(const SetupSnapshot& snapshot)
{
    switch (snapshot.state) {
    case SetupState::wifiPairing:
    case SetupState::finish:
    case SetupState::failed:
    case SetupState::setupFailed:
        return okButton(SetupAction::closeWindow);
    case SetupState::accessories:
        return connectButton(snapshot.hasSelectedDevice, SetupAction::setupSelectedDevice);
    case SetupState::wifiConfiguration:
        return connectButton(snapshot.canConnectWithWiFi, SetupAction::connectSelectedDeviceWithWiFi);
    case SetupState::intro:
    case SetupState::bluetoothError:
    case SetupState::searchingForAccessories:
    case SetupState::noAccessoriesFound:
    case SetupState::connectingAccessory:
    case SetupState::connectingAccessoryToWifi:
        break;
    }
    return okButton();
}

SetupButton SetupButtons::cancel(const SetupSnapshot& snapshot)
{
    const QString title = buttonText("Cancel");
    switch (snapshot.state) {
    case SetupState::connectingAccessoryToWifi:
    case SetupState::finish:
    case SetupState::failed:
    case SetupState::setupFailed:
        return {title, SetupAction::none};
    // Nothing is under way on the page that explains pairing over Wi-Fi: Cancel leaves it, as OK does.
    case SetupState::intro:
    case SetupState::wifiPairing:
    case SetupState::bluetoothError:
    case SetupState::searchingForAccessories:
    case SetupState::noAccessoriesFound:
    case SetupState::accessories:
    case SetupState::connectingAccessory:
    case SetupState::wifiConfiguration:
        break;
    }
    return {title, SetupAction::closeWindow};
}

SetupButton SetupButtons::back(const SetupSnapshot& snapshot)
{
    const QString title = buttonText("Back");
    switch (snapshot.state) {
    case SetupState::intro:
        // The empty title hides the button, whereas the disabled case at the end keeps "Back" in
        // view.
        return {};
    case SetupState::wifiPairing:
    case SetupState::bluetoothError:
    case SetupState::searchingForAccessories:
    case SetupState::noAccessoriesFound:
    case SetupState::accessories:
    case SetupState::wifiConfiguration:
        return {title, SetupAction::goToPreviousTab};
    case SetupState::connectingAccessory:
    case SetupState::connectingAccessoryToWifi:
    case SetupState::finish:
    case SetupState::failed:
    case SetupState::setupFailed:
        break;
    }
    return {title, SetupAction::none};
}

// Cancel is asked first and OK only where Cancel has no action. In the finish state Cancel gives
// none and OK gives closeWindow, so the keys close the window; in connectingAccessoryToWifi both
// give none, and so do the keys.
SetupAction SetupButtons::closeKeys(const SetupSnapshot& snapshot)
{
    if (const SetupAction cancelAction = cancel(snapshot).action; cancelAction != SetupAction::none) {
        return cancelAction;
    }
    const SetupAction okAction = ok(snapshot).action;
    // Only closing is taken over from OK, so a key meant for leaving can't start a connection.
    return okAction == SetupAction::closeWindow ? okAction : SetupAction::none;
}
