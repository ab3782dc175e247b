/*
 * Checks how SetupWiFiChoice keeps the stored band behaviour, the offered networks, the selection
 * and the password in step with each other. Each test gives it preferences from its own
 * TestDefaultsStore, then sets networks, selection and behaviour in turn and reads the result.
 */
#include "ui/setup/SetupWiFiChoice.h"

#include "tests/bluetooth/records/WiFiNetworks.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestDefaultsStore.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Behavior = SetupWiFiChoice::WifiConnectionBehavior;
using SecurityType = BluetoothWiFiInfo::SecurityType;

QStringList ssids(const std::vector<BluetoothWiFiInfo>& networks)
{
    QStringList names;
    for (const BluetoothWiFiInfo& network : networks) {
        names.append(network.ssid());
    }
    return names;
}

TEST(SetupWiFiChoiceTest, AnUnusableStoredBehaviourIsRepairedToAutomatic)
{
    // The invalid QVariant stands for a key that was never written; the others are written before
    // the choice is made, since the constructor is what reads and repairs them.
    for (const QVariant& stored : {QVariant(), QVariant(0), QVariant(7), QVariant(-1), QVariant(300)}) {
        TestDefaultsStore defaults;
        if (stored.isValid()) {
            defaults.store().setValue(QStringLiteral("wifiConnectionBehaviorForSetup"), stored);
        }
        const SetupWiFiChoice choice(defaults.preferences());
        EXPECT_EQ(choice.currentWifiConnectionBehavior(), Behavior::bestRSSI) << stored.toString().toStdString();
        // The repair is written back as 1 and not just used in memory.
        EXPECT_EQ(defaults.preferences().integerValue(DefaultsKey::wifiConnectionBehaviorForSetup), 1);
    }
}

TEST(SetupWiFiChoiceTest, AChoiceFollowsItsNetworkAcrossBandsAndNewLists)
{
    TestDefaultsStore defaults;
    SetupWiFiChoice choice(defaults.preferences());
    const BluetoothWiFiInfo home24 = wifiNetwork("Home", 1, 0);
    const BluetoothWiFiInfo home5 = wifiNetwork("Home", 2, 1);
    const BluetoothWiFiInfo odd = wifiNetwork("Odd band", 4, 7);
    choice.setNetworks({home24, home5, wifiNetwork("Guest", 3, 0), odd});
    // Four networks go in and two come out: the two Home entries become one, the one made with 7
    // is left out, and Guest moves ahead of Home.
    EXPECT_EQ(ssids(choice.offeredNetworks()), (QStringList{QStringLiteral("Guest"), QStringLiteral("Home")}));
    EXPECT_EQ(choice.offeredNetworks().at(1).identifier(), home24.identifier());

    choice.setSelectedNetworkIdentifier(home24.identifier());
    choice.setWifiConnectionBehavior(Behavior::prefer5GHz);
    // The test settles after each change of behaviour and before it reads the selection, which
    // then moves between the two Home entries.
    choice.settleSelection();
    EXPECT_EQ(choice.selectedNetworkIdentifier(), home5.identifier());
    choice.setWifiConnectionBehavior(Behavior::bestRSSI);
    choice.settleSelection();
    EXPECT_EQ(choice.selectedNetworkIdentifier(), home24.identifier());

    // A new list without the chosen access point drops the choice, even with another one of the same name.
    choice.setNetworks({home5, wifiNetwork("Guest", 3, 0)});
    EXPECT_EQ(choice.selectedNetworkIdentifier(), SetupWiFiChoice::noNetwork);
    // Then the computer's own network may be chosen for the user, but never over a choice.
    EXPECT_TRUE(choice.preselect(QStringLiteral("Guest")));
    EXPECT_FALSE(choice.preselect(QStringLiteral("Home")));
    EXPECT_EQ(choice.selectedNetwork()->ssid(), QStringLiteral("Guest"));
}

TEST(SetupWiFiChoiceTest, OnlyASecuredNetworkNeedsAndIsHandedAPassword)
{
    TestDefaultsStore defaults;
    SetupWiFiChoice choice(defaults.preferences());
    const BluetoothWiFiInfo open = wifiNetwork("Cafe", 1, 0, SecurityType::open);
    const BluetoothWiFiInfo secured = wifiNetwork("Home", 2, 0);
    choice.setNetworks({open, secured});
    EXPECT_FALSE(choice.canConnectWithWiFi()) << "nothing chosen";

    // Typed before a network is chosen. The text is not handed on for the open network, even
    // though it is there.
    choice.setPassword(QStringLiteral("typed anyway"));
    choice.setSelectedNetworkIdentifier(open.identifier());
    EXPECT_FALSE(choice.needsPassword());
    EXPECT_TRUE(choice.canConnectWithWiFi());
    EXPECT_EQ(choice.passwordFor(open), std::nullopt);

    choice.setSelectedNetworkIdentifier(secured.identifier());
    // Emptied explicitly, so the check below does not depend on whether a change of network keeps
    // the typed text.
    choice.setPassword(QString());
    EXPECT_TRUE(choice.needsPassword());
    EXPECT_FALSE(choice.canConnectWithWiFi());
    // One character is enough; the length is not judged here.
    choice.setPassword(QStringLiteral("x"));
    EXPECT_TRUE(choice.canConnectWithWiFi());
    EXPECT_EQ(choice.passwordFor(secured), QStringLiteral("x"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
