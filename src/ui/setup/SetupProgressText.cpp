/*
 * Turns a snapshot of the set-up into the one sentence of the status line. The state picks the
 * text; within the two connecting states, the snapshot's progress flags pick a finer one. Texts
 * that can carry a name go through two helpers, which fall back to a wording without placeholders
 * when a value is missing. Nothing is kept between calls, so the same snapshot gives the same text
 * in the same language.
 */
#include "ui/setup/SetupProgressText.h"

#include "ui/kit/TextContext.h"

namespace {

constexpr TextContext progressText{"BluetoothSetupWindowController", "Bluetooth set-up status"};

// The text with the name filled in, else the text that needs none.
QString withName(const std::optional<QString>& name, const char* filled, const char* plain)
{
    return name ? progressText(filled).arg(*name) : progressText(plain);
}

// The text with the name and the SSID filled in at once, else the text that needs neither.
QString withNameAndSsid(const SetupSnapshot& snapshot, const char* filled, const char* plain)
{
    // Both values go into one arg call, which fills the places in a single pass. Chained calls
    // would go wrong with a light named "Lamp %1": the second call would put the SSID inside the
    // name and leave %2 standing. If either value is missing, the plain text is used, even when
    // the other is known.
    return snapshot.deviceName && snapshot.ssid ? progressText(filled).arg(*snapshot.deviceName, *snapshot.ssid)
                                                : progressText(plain);
}

} // namespace

std::optional<QString> SetupProgressText::progressLabelText(const SetupSnapshot& snapshot)
{
    switch (snapshot.state) {
    case SetupState::intro:
    case SetupState::wifiPairing:
    case SetupState::accessories:
        return std::nullopt;
    case SetupState::bluetoothError:
        // An empty optional compares unequal to denied, so a missing report also gives the
        // "unavailable" text.
        return snapshot.bluetoothAccessState == BluetoothAccessState::denied
                   ? progressText("Bluetooth Access Required.")
                   : progressText("Bluetooth unavailable.");
    case SetupState::searchingForAccessories:
        return progressText("Searching for accessories\u2026");
    case SetupState::noAccessoriesFound:
        return progressText("No accessories found.");
    case SetupState::connectingAccessory:
        // The flags are tested in the order of the steps, and the first one still false decides:
        // without uploaded certificates the text stays "Preparing" even if hasNetworks is already
        // true.
        if (!snapshot.certificatesUploaded) {
            return progressText("Preparing for setup\u2026");
        }
        if (!snapshot.hasNetworks) {
            return progressText("Scanning for Wi-Fi networks\u2026");
        }
        return withName(snapshot.deviceName, "Connecting to %1\u2026", "Connecting to accessory\u2026");
    case SetupState::wifiConfiguration:
        return withName(snapshot.deviceName, "Select the Wi-Fi network you want \"%1\" to join.",
                        "Select the Wi-Fi network you want the accessory to join.");
    case SetupState::connectingAccessoryToWifi:
        if (!snapshot.wifiConnectionEstablished) {
            return withNameAndSsid(snapshot, "Configuring %1 for \"%2\"\u2026",
                                   "Configuring accessory for Wi-Fi network\u2026");
        }
        return withNameAndSsid(snapshot, "Waiting for %1 to appear on \"%2\"\u2026",
                               "Waiting for accessory to appear on Wi-Fi network\u2026");
    case SetupState::finish:
        return withNameAndSsid(snapshot, "\"%1\" connected to \"%2\" successfully.",
                               "The accessory connected to the Wi-Fi network successfully.");
    case SetupState::failed:
        return progressText("Connection failed.");
    case SetupState::setupFailed:
        return progressText("Setup failed.");
    }
    // The switch has no default and each of its cases returns, so this is reached only by a value
    // outside the enum.
    return std::nullopt;
}
