/*
 * Keeps the chosen access point, the password and the band behaviour, and works out from them what
 * the page offers and whether the set-up can go on. The choice is held as an identifier and looked
 * up in the last list each time it is needed, so an identifier the list does not hold counts as no
 * network. A new list settles the choice by itself; after a change of behaviour, settleSelection
 * has to be called. Only the behaviour goes to the preferences.
 */
#include "ui/setup/SetupWiFiChoice.h"

#include <algorithm>
#include <functional>

namespace {

using Band = BluetoothWiFiInfo::BandType;

// Returns a copy of the first match, so the result stays valid when the list searched was a
// temporary, as in preselect.
std::optional<BluetoothWiFiInfo> find(const std::vector<BluetoothWiFiInfo>& networks,
                                      const std::function<bool(const BluetoothWiFiInfo&)>& matches)
{
    const auto found = std::find_if(networks.begin(), networks.end(), matches);
    return found == networks.end() ? std::nullopt : std::optional(*found);
}

} // namespace

const QString SetupWiFiChoice::noNetwork = QStringLiteral("__none__");

SetupWiFiChoice::SetupWiFiChoice(Preferences preferences) : m_preferences(preferences) {}

SetupWiFiChoice::WifiConnectionBehavior SetupWiFiChoice::currentWifiConnectionBehavior() const
{
    const qint64 stored = m_preferences.integerValue(DefaultsKey::wifiConnectionBehaviorForSetup);
    // The range is checked on the full 64-bit value, before the cast: a stored 257 would otherwise
    // shrink to 1 and pass as a real behaviour.
    if (stored >= 1 && stored <= 3) {
        if (const auto behavior = BluetoothDeviceInfo::behavior(static_cast<quint8>(stored))) {
            return *behavior;
        }
    }
    setWifiConnectionBehavior(WifiConnectionBehavior::bestRSSI);
    return WifiConnectionBehavior::bestRSSI;
}

// Only stores the behaviour. The choice may then name an access point no longer offered until
// settleSelection runs.
void SetupWiFiChoice::setWifiConnectionBehavior(WifiConnectionBehavior behavior) const
{
    m_preferences.setValue(DefaultsKey::wifiConnectionBehaviorForSetup, static_cast<int>(behavior));
}

void SetupWiFiChoice::setNetworks(std::vector<BluetoothWiFiInfo> networks)
{
    // The list is replaced first, because settleSelection looks the old identifier up in the new
    // list.
    m_networks = std::move(networks);
    settleSelection();
}

void SetupWiFiChoice::forgetNetworks()
{
    m_networks.reset();
    m_selectedNetworkIdentifier = noNetwork;
}

std::vector<BluetoothWiFiInfo> SetupWiFiChoice::offeredNetworks() const
{
    if (!m_networks) {
        return {};
    }
    // Every behaviour except prefer5GHz, bestRSSI included, lets the 2.4 GHz access point stand
    // for the name.
    const Band preferred =
        currentWifiConnectionBehavior() == WifiConnectionBehavior::prefer5GHz ? Band::fiveGHz : Band::twoDotFourGHz;
    return BluetoothWiFiInfo::filterPreferringBandType(*m_networks, preferred);
}

void SetupWiFiChoice::settleSelection()
{
    // Looked up among all reported networks, not just the offered ones, so that an access point
    // hidden by a change of band can still supply its SSID. Say the 2.4 GHz access point of "Home"
    // is chosen and the behaviour becomes prefer5GHz: it is found here, is missing from the offer,
    // and the 5 GHz entry of "Home" takes over.
    const std::optional<BluetoothWiFiInfo> selected = selectedNetwork();
    if (!selected) {
        m_selectedNetworkIdentifier = noNetwork;
        return;
    }
    const std::vector<BluetoothWiFiInfo> offered = offeredNetworks();
    const QString identifier = selected->identifier();
    if (find(offered, [&identifier](const auto& network) { return network.identifier() == identifier; })) {
        return;
    }
    const std::optional<BluetoothWiFiInfo> sameName =
        find(offered, [&selected](const auto& network) { return network.ssid() == selected->ssid(); });
    m_selectedNetworkIdentifier = sameName ? sameName->identifier() : noNetwork;
}

std::optional<BluetoothWiFiInfo> SetupWiFiChoice::selectedNetwork() const
{
    if (!m_networks || m_selectedNetworkIdentifier == noNetwork) {
        return std::nullopt;
    }
    return find(*m_networks,
                [this](const auto& network) { return network.identifier() == m_selectedNetworkIdentifier; });
}

bool SetupWiFiChoice::needsPassword() const
{
    const std::optional<BluetoothWiFiInfo> selected = selectedNetwork();
    return selected && selected->securityType() != BluetoothWiFiInfo::SecurityType::open;
}

bool SetupWiFiChoice::canConnectWithWiFi() const
{
    // Checked first because needsPassword is also false when nothing is chosen, which would
    // otherwise read as ready to connect.
    if (!selectedNetwork()) {
        return false;
    }
    return !needsPassword() || (m_password && !m_password->isEmpty());
}

std::optional<QString> SetupWiFiChoice::passwordFor(const BluetoothWiFiInfo& network) const
{
    if (network.securityType() == BluetoothWiFiInfo::SecurityType::open) {
        return std::nullopt;
    }
    return m_password;
}

bool SetupWiFiChoice::preselect(const std::optional<QString>& computerSsid)
{
    // Tests the identifier itself, not whether it is still in the list, so a leftover one also
    // blocks the preselection; setNetworks clears such leftovers.
    if (m_selectedNetworkIdentifier != noNetwork || !computerSsid) {
        return false;
    }
    const std::optional<BluetoothWiFiInfo> own =
        find(offeredNetworks(), [&computerSsid](const auto& network) { return network.ssid() == *computerSsid; });
    if (!own) {
        return false;
    }
    m_selectedNetworkIdentifier = own->identifier();
    return true;
}
