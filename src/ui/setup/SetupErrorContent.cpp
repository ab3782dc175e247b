/*
 * Turns a snapshot into the content of the error page. SetupErrorContent::of picks one builder by
 * the state, and each builder starts from an empty content and sets just what its case needs, so
 * whatever it leaves alone keeps the default: no icon, no message, progress hidden, no button, no
 * help. The device name and the SSID are optional, and the texts that quote them have a plain
 * wording for when they are absent.
 */
#include "ui/setup/SetupErrorContent.h"

#include "ui/kit/TextContext.h"

namespace {

constexpr TextContext errorPageText{"BluetoothSetupWindowController", "Bluetooth set-up error page"};

const QString failureIcon = QStringLiteral("failure_icon");
const QString bluetoothIcon = QStringLiteral("icon_bluetooth");

// What happened, then what to do, as two paragraphs translated apart.
QString paragraphs(const QString& first, const QString& second)
{
    // Joined by plain concatenation, so a percent sign in a name already filled into a paragraph
    // isn't taken for a placeholder.
    return first + QStringLiteral("\n\n") + second;
}

// Chooses between two whole sentences, so that translators never get one with a gap. The filled
// text must contain %1; the plain one is shown as it is.
QString named(const std::optional<QString>& name, const char* filled, const char* plain)
{
    return name ? errorPageText(filled).arg(*name) : errorPageText(plain);
}

// Goes back a step, as the Back button does elsewhere. In the failed and setupFailed states
// SetupButtons::back has no action, so this button is the one that leads back from there.
SetupButton tryAgain()
{
    return {errorPageText("Try Again"), SetupAction::goToPreviousTab};
}

SetupErrorContent bluetoothError(const SetupSnapshot& snapshot)
{
    SetupErrorContent content;
    content.icon = failureIcon;
    // Only a denied access gets its own text; every other access state that leads here is
    // described as Bluetooth being disabled or unavailable.
    if (snapshot.bluetoothAccessState == BluetoothAccessState::denied) {
        content.message =
            paragraphs(errorPageText("Lumidock needs Bluetooth access to discover and pair your Vantor Vell Rix."),
                       errorPageText("This computer does not allow Lumidock to use Bluetooth. Please allow it in the "
                                     "Bluetooth settings, or ask the administrator of this computer."));
    } else {
        content.message = errorPageText(
            "Bluetooth is disabled or unavailable on this computer. Please enable Bluetooth in the system "
            "settings, or use an iOS or Android device to add your accessory to your network for the first time. "
            "You can then control it with this computer.");
    }
    // Without this the button keeps its empty title and stays hidden, so the page offers no button
    // that would open nothing.
    if (snapshot.canOpenBluetoothSettings) {
        content.button = {errorPageText("Open Bluetooth Settings\u2026"), SetupAction::openBluetoothSettings};
    }
    content.helpArticle = VelbrinLinkHelper::bluetoothUnavailable;
    return content;
}

SetupErrorContent noAccessoriesFound()
{
    SetupErrorContent content;
    content.icon = bluetoothIcon;
    content.message =
        errorPageText("Ensure that your accessory is switched on and in pairing mode. Accessories that were "
                      "previously connected to another network may need to be reset.");
    // The search goes on meanwhile.
    content.progressHidden = false;
    content.helpArticle = VelbrinLinkHelper::noBluetoothDeviceFound;
    return content;
}

SetupErrorContent joinFailed(const SetupSnapshot& snapshot)
{
    SetupErrorContent content;
    content.icon = failureIcon;
    // Both names are needed for the specific sentence. They are filled in by one arg call with two
    // arguments, which replaces in a single pass: a light named "Lamp %2" keeps its %2, where two
    // chained calls would put the SSID into it.
    const QString first =
        snapshot.deviceName && snapshot.ssid
            ? errorPageText("\"%1\" couldn't connect to \"%2\".").arg(*snapshot.deviceName, *snapshot.ssid)
            : errorPageText("The accessory couldn't connect to the Wi-Fi network.");
    // Depends on the SSID alone. With an SSID but no device name, the first paragraph is the
    // general one and this one still names the network.
    const QString second = named(snapshot.ssid,
                                 "Please check that the Wi-Fi password is correct and that your computer is "
                                 "connected to \"%1\".",
                                 "Please check that the Wi-Fi password is correct and that your computer is "
                                 "connected to the same Wi-Fi network.");
    content.message = paragraphs(first, second);
    content.button = tryAgain();
    return content;
}

SetupErrorContent setupFailed(const SetupSnapshot& snapshot)
{
    SetupErrorContent content;
    content.icon = failureIcon;
    // Set ahead of the switch because each kind of failure offers the same way on; the cases below
    // differ in the message only.
    content.button = tryAgain();
    const std::optional<QString>& name = snapshot.deviceName;
    // A snapshot in this state without a recorded failure is shown as noAnswer, the most general
    // text, so the page isn't left without a message.
    switch (snapshot.failure.value_or(SetupFailure::noAnswer)) {
    case SetupFailure::certificates:
        content.message = paragraphs(
            named(name, "\"%1\" couldn't be prepared for setup.", "The accessory couldn't be prepared for setup."),
            errorPageText(
                "Lumidock couldn't install the accessory's security certificates. Switch the accessory off and on "
                "again, make sure it is in pairing mode, and try again."));
        break;
    case SetupFailure::wifiScan:
        content.message = paragraphs(
            named(name, "\"%1\" found no Wi-Fi network to join.", "The accessory found no Wi-Fi network to join."),
            errorPageText("Make sure the accessory is in reach of your Wi-Fi network and that the network is "
                          "protected by a password, then try again."));
        break;
    case SetupFailure::lostConnection:
        content.message = paragraphs(
            named(name, "The Bluetooth connection to \"%1\" was lost.",
                  "The Bluetooth connection to the accessory was lost."),
            errorPageText("Move this computer closer to the accessory, make sure the accessory is switched on and "
                          "in pairing mode, and try again."));
        break;
    case SetupFailure::noAnswer:
        content.message = paragraphs(
            named(name, "\"%1\" stopped responding.", "The accessory stopped responding."),
            errorPageText("Switch the accessory off and on again, make sure it is in pairing mode, and try again."));
        break;
    }
    return content;
}

} // namespace

// Covers the four states that have an error page. Any other state gives the default content, so it
// can be called in every step without a check beforehand.
SetupErrorContent SetupErrorContent::of(const SetupSnapshot& snapshot)
{
    SetupErrorContent content;
    switch (snapshot.state) {
    case SetupState::bluetoothError:
        content = bluetoothError(snapshot);
        break;
    case SetupState::noAccessoriesFound:
        content = noAccessoriesFound();
        break;
    case SetupState::failed:
        content = joinFailed(snapshot);
        break;
    case SetupState::setupFailed:
        content = setupFailed(snapshot);
        break;
    default:
        break;
    }
    return content;
}
