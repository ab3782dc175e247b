/*
 * Runs the Wi-Fi name lookup against a fake NetworkManager on a private bus. The fake is given a
 * list of active connections, the client is told to refresh, and its answer is read once the
 * refreshed signal arrives. The tests cover which connection supplies the name, what happens
 * without a manager or a bus, and how overlapping refreshes collapse into one answer.
 */
#include "desktop/CurrentWiFiNetwork.h"

#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/dbus/FakeNetworkManager.h"
#include "tests/support/dbus/PrivateBus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Generous: the peer is a real daemon on a shared build machine.
constexpr int kBusWaitMs = 10000;

using Connection = FakeNetworkManager::ActiveConnection;

// Connection types as NetworkManager spells them; they are what sets a cable apart from Wi-Fi in
// the cases below.
const QString wifi = QStringLiteral("802-11-wireless");
const QString ethernet = QStringLiteral("802-3-ethernet");

// An access point's SSID as NetworkManager gives it: bytes.
std::optional<QByteArray> named(const char* ssid)
{
    // Always holds a value. A connection without an access point is written as std::nullopt
    // instead, and an access point with an empty name as an empty QByteArray.
    return QByteArray(ssid);
}

// The spy is attached before the refresh so that no signal is missed. wait() counts only signals
// that arrive while it runs, so refresh() has to answer later from the event loop, even when there
// is no bus: a signal sent from inside the call would make this time out.
std::optional<QString> answerOf(CurrentWiFiNetwork& network)
{
    QSignalSpy refreshed(&network, &CurrentWiFiNetwork::refreshed);
    network.refresh();
    EXPECT_TRUE(refreshed.wait(kBusWaitMs));
    EXPECT_EQ(refreshed.count(), 1);
    return network.ssid();
}

TEST(CurrentWiFiNetworkTest, TheFirstWiFiConnectionsAccessPointNamesTheNetwork)
{
    // primary is an index into connections, or none. In "primary Wi-Fi listed last" index 1 picks
    // Home although Guest comes first in the list.
    struct Case {
        const char* label;
        QList<Connection> connections;
        std::optional<qsizetype> primary;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"primary Wi-Fi", {{wifi, named("Home")}}, 0, QStringLiteral("Home")},
        // On a cable and on Wi-Fi at once: the Wi-Fi network, not nothing.
        {"primary cable, then Wi-Fi", {{ethernet, std::nullopt}, {wifi, named("Office")}}, 0, QStringLiteral("Office")},
        {"primary Wi-Fi listed last", {{wifi, named("Guest")}, {wifi, named("Home")}}, 1, QStringLiteral("Home")},
        {"no primary connection", {{wifi, named("Home")}}, std::nullopt, QStringLiteral("Home")},
        {"cable only", {{ethernet, std::nullopt}}, 0, std::nullopt},
        {"Wi-Fi device without an access point", {{wifi, std::nullopt}}, 0, std::nullopt},
        {"empty SSID, then a named one", {{wifi, QByteArray()}, {wifi, named("Cafe")}}, 0, QStringLiteral("Cafe")},
        {"nothing active", {}, std::nullopt, std::nullopt},
        // A name is outside text: taken as it stands, placeholders and all.
        {"odd name", {{wifi, QByteArray("Caf\xc3\xa9 %1 \"50%\"")}}, 0, QStringLiteral("Café %1 \"50%\"")},
    };
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeNetworkManager manager(bus.connect(QStringLiteral("networkmanager")));
    ASSERT_TRUE(manager.registered());
    // One client serves all cases, so an old name must not linger: "cable only" has to give no
    // name right after the case before it gave Home.
    CurrentWiFiNetwork network(bus.connect(QStringLiteral("client")));
    for (const Case& test : cases) {
        manager.setConnections(test.connections, test.primary);
        EXPECT_EQ(answerOf(network), test.expected) << test.label;
    }
}

TEST(CurrentWiFiNetworkTest, WithoutNetworkManagerOrBusThereIsNoNameAndOneLogLine)
{
    LogCapture log;
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    CurrentWiFiNetwork withoutManager(bus.connect(QStringLiteral("client")));
    EXPECT_EQ(answerOf(withoutManager), std::nullopt);
    // The second refresh fails like the first but must not add a second log line.
    EXPECT_EQ(answerOf(withoutManager), std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("NetworkManager cannot tell the computer's Wi-Fi network")), 1);

    // A connection name that was never opened gives a QDBusConnection that is not connected, which
    // is how a missing system bus looks to the client.
    CurrentWiFiNetwork withoutBus(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_EQ(answerOf(withoutBus), std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("no system bus")), 1);
}

TEST(CurrentWiFiNetworkTest, OnlyTheLatestRefreshAnswers)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeNetworkManager manager(bus.connect(QStringLiteral("networkmanager")));
    ASSERT_TRUE(manager.registered());
    manager.setConnections({{wifi, named("Home")}});
    CurrentWiFiNetwork network(bus.connect(QStringLiteral("client")));
    QSignalSpy refreshed(&network, &CurrentWiFiNetwork::refreshed);
    network.refresh();
    // Asked again before the test waits for the first answer, so the two calls together may emit
    // refreshed only once.
    network.refresh();
    ASSERT_TRUE(refreshed.wait(kBusWaitMs));
    EXPECT_EQ(network.ssid(), QStringLiteral("Home"));
    // A third refresh's answer comes after anything the first could still have sent: only two answers in all.
    manager.setConnections({{wifi, named("Office")}});
    network.refresh();
    ASSERT_TRUE(refreshed.wait(kBusWaitMs));
    // Three refreshes, two signals: one for the pair above and one for the last. A late answer
    // from the first would make it three.
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_EQ(network.ssid(), QStringLiteral("Office"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
