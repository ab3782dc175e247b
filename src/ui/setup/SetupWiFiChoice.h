#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "foundation/config/Preferences.h"

#include <QString>

#include <optional>
#include <vector>

// The user's choice on the set-up window's Wi-Fi page: which of the light's networks it joins, the password, and how
// it chooses between the bands of that network (the one thing kept between runs, in "wifiConnectionBehaviorForSetup").
//
// The light reports each access point it sees; the page offers one entry per network name, the preferred band's
// access point standing for the name. A choice is an access point's identifier and survives a new list only while
// that list still holds the access point; a change of band moves it to the entry now offered for the same name.
// Main thread only, as the preferences are.
class SetupWiFiChoice final {
public:
    using WifiConnectionBehavior = BluetoothDeviceInfo::WifiConnectionBehavior;

    // The identifier that stands for no choice.
    static const QString noNetwork;

    explicit SetupWiFiChoice(Preferences preferences);

    // The stored behaviour; anything but 1, 2 or 3 (a missing value reads 0) is replaced by 1 first, so it never
    // stops the set-up.
    WifiConnectionBehavior currentWifiConnectionBehavior() const;
    void setWifiConnectionBehavior(WifiConnectionBehavior behavior) const;

    // The networks of the light's last scan, as reported; none before the first.
    const std::optional<std::vector<BluetoothWiFiInfo>>& networks() const { return m_networks; }
    // Takes a new list and settles the choice against it.
    void setNetworks(std::vector<BluetoothWiFiInfo> networks);
    // The light's set-up starts over: its list and the choice among it are gone until it lists its networks again.
    // The password stays.
    void forgetNetworks();
    // One entry per SSID among the 2.4 and 5 GHz networks, the band the behaviour prefers winning, sorted by SSID.
    std::vector<BluetoothWiFiInfo> offeredNetworks() const;
    // After a new list or band: a choice whose access point is offered stays; else the offered entry of the same
    // SSID takes its place; else there is no choice.
    void settleSelection();

    const QString& selectedNetworkIdentifier() const { return m_selectedNetworkIdentifier; }
    void setSelectedNetworkIdentifier(const QString& identifier) { m_selectedNetworkIdentifier = identifier; }
    // The chosen access point among all reported ones.
    std::optional<BluetoothWiFiInfo> selectedNetwork() const;

    const std::optional<QString>& password() const { return m_password; }
    void setPassword(const std::optional<QString>& password) { m_password = password; }

    // A network is chosen that is not open.
    bool needsPassword() const;
    // A network is chosen, and it is open or a password is typed.
    bool canConnectWithWiFi() const;
    // What the light is handed for the network: nothing for an open one, whatever was typed.
    std::optional<QString> passwordFor(const BluetoothWiFiInfo& network) const;

    // Chooses the offered network of the computer's own SSID while nothing is chosen; true when it did. A choice,
    // the user's or an earlier one, is never replaced.
    bool preselect(const std::optional<QString>& computerSsid);

private:
    Preferences m_preferences;
    std::optional<std::vector<BluetoothWiFiInfo>> m_networks;
    QString m_selectedNetworkIdentifier = noNetwork;
    std::optional<QString> m_password;
};
