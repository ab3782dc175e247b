/*
 * Follows a light from becoming reachable to having its documents loaded, against simulated
 * lights. Reachability starts a chain that fetches accessory info, settings, values and, with a
 * battery, the battery info; a failed step leads to a later retry, up to five attempts. The
 * fixture listens for the notification that ends a chain, and tests compare it with the recorded
 * requests, the reports to the management and the log. Others show, hide, cut off or destroy the
 * light while requests are outstanding.
 */
#include "tests/support/lightrig/LightRigFixtures.h"

#include "platform/NotificationCenter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceholderNames.h"
#include "tests/support/lightsim/RecordedRequest.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QString finished = QStringLiteral("deviceDidFinishInitialization");

class LightDeviceInitializationTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        // The callback captures this and adds the light concerned, so one entry stands for one
        // finished chain and entries can be counted per light.
        m_observer = m_rig.services().notificationCenter.addObserver(
            finished, nullptr, nullptr, [this](const NotificationCenter::Notification& notification) {
                m_finished.append(notification.object.data());
            });
    }
    void TearDown() override
    {
        // Removed before the base class tears down, while the notification centre can still be
        // used and the fixture that the callback writes to exists.
        m_rig.services().notificationCenter.removeObserver(m_observer);
        LightTestFixture::TearDown();
    }

    // Holds addresses for comparison; they are not dereferenced, so an entry may stay after its
    // light has gone.
    QList<QObject*> m_finished;

private:
    int m_observer = 0;
};

TEST_F(LightDeviceInitializationTest, ReachabilityFetchesEveryDocumentInOrderOnEachLight)
{
    // Every light gets an address of its own, so the three can be simulated side by side.
    const struct {
        QString product;
        QString address;
        bool hasBattery;
    } lights[] = {
        {QStringLiteral("Vantor"), QStringLiteral("127.0.0.1"), false},
        {QStringLiteral("Vantor Kesh"), QStringLiteral("127.0.0.2"), true},
        {QStringLiteral("Halvo"), QStringLiteral("127.0.0.3"), false},
    };
    std::vector<std::pair<SimulatedLight*, std::unique_ptr<TestLight>>> made;
    for (const auto& entry : lights) {
        SimulatedLight& simulated = m_rig.simulate(entry.product, QStringLiteral("SN-") + entry.address, entry.address);
        made.emplace_back(&simulated, m_rig.makeLight(simulated, entry.product, {.hasBattery = entry.hasBattery}));
    }
    for (const auto& [simulated, light] : made) {
        EXPECT_TRUE(light->initializing());
        EXPECT_TRUE(light->sendDataToDevicesIfNeeded()) << "an unreachable light is busy";
        // All chains are started before the wait, so they overlap. The checks per light then show
        // that no request or report went to the wrong one.
        light->setReachable(true);
    }
    ASSERT_TRUE(m_rig.advanceUntil([&made] {
        return std::all_of(made.cbegin(), made.cend(), [](const auto& pair) { return !pair.second->initializing(); });
    }));

    for (const auto& [simulated, light] : made) {
        SCOPED_TRACE(light->name().toStdString());
        // The accessory info comes first and the battery info, where there is one, last. The list
        // is exact, so a repeated fetch would fail as well.
        QStringList expected{QStringLiteral("GET /velbrin/accessory-info"),
                             QStringLiteral("GET /velbrin/lights/settings"), QStringLiteral("GET /velbrin/lights")};
        QStringList reports{QStringLiteral("shouldDownloadBluetoothPairing"),
                            QStringLiteral("deviceInitialized"),
                            QStringLiteral("deviceInfoDidChange"),
                            QStringLiteral("deviceSettingsDidChange"),
                            QStringLiteral("deviceConfigurationWillChange"),
                            QStringLiteral("deviceConfigurationDidChange")};
        if (light->hasBattery()) {
            expected.append(QStringLiteral("GET /velbrin/battery-info"));
            reports.append(QStringLiteral("batteryInfoDidChange"));
        }
        EXPECT_EQ(requestLines(simulated->requests()), expected);
        // Filtered by light, since the three share one management record.
        EXPECT_EQ(m_rig.management().names(light.get()), reports);
        // Exactly one finished chain per light, whichever of them got there first.
        EXPECT_EQ(m_finished.count(light.get()), 1);
        EXPECT_EQ(light->currentAccessoryInfo()->serialNumber(), simulated->serialNumber());
        EXPECT_NE(light->currentLightSettings(), nullptr);
        EXPECT_NE(light->currentLightValues(), nullptr);
        EXPECT_EQ(light->batteryInfo() != nullptr, light->hasBattery());
        EXPECT_FALSE(light->sendDataToDevicesIfNeeded()) << "a light that is up has nothing to upload";
    }
}

TEST_F(LightDeviceInitializationTest, ReachabilityChangesAreReportedOnlyOnceTheManagerKnowsTheLight)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    m_rig.bringUp(*light);
    m_rig.management().clear();

    // The light is reachable already, so this must report nothing; the single report below comes
    // from the change to false.
    light->setReachable(true);
    light->setReachable(false);
    EXPECT_EQ(m_rig.management().names(), QStringList{QStringLiteral("deviceReachabilityDidChange")});
    EXPECT_FALSE(m_rig.management().reports().constFirst().reachable);
    EXPECT_TRUE(light->sendDataToDevicesIfNeeded());

    light->setReachable(true);
    // Coming back starts the whole chain again, so the light counts as initialising until that
    // ends.
    EXPECT_TRUE(light->initializing());
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->initializing(); }));
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceReachabilityDidChange")), 1)
        << "the return is told through deviceInitialized";
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceInitialized")), 1);
    // One for the bring-up and one for the return.
    EXPECT_EQ(m_finished.count(light.get()), 2);
}

TEST_F(LightDeviceInitializationTest, AFailingLightIsTriedFiveTimesFourSecondsApart)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    // Every request fails for the whole test, so the chain runs until its attempts are used up.
    simulated.faults().add(RequestMatch::any(), Fault::withStatus(500), FaultScript::always);
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    LogCapture capture;
    const auto arrivals = m_rig.recordArrivals(simulated, "GET", QStringLiteral("/velbrin/accessory-info"));

    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->initializing(); }));

    EXPECT_EQ(simulated.requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).size(), 5);
    ASSERT_EQ(arrivals->size(), 5U);
    // Five arrivals give four gaps, each of at least 4 s.
    for (std::size_t i = 1; i < arrivals->size(); ++i) {
        EXPECT_GE((*arrivals)[i] - (*arrivals)[i - 1], 4s) << "attempt " << i + 1;
    }
    // Attempts one to four stop at their first request and fill the indexes 0 to 3. The fifth
    // carries on past its failures, so its three requests start at index 4.
    const QStringList lastAttempt = requestLines(simulated.requests()).mid(4);
    EXPECT_EQ(lastAttempt,
              (QStringList{QStringLiteral("GET /velbrin/accessory-info"),
                           QStringLiteral("GET /velbrin/lights/settings"), QStringLiteral("GET /velbrin/lights")}))
        << "the last attempt tries every step once";
    for (int retry = 0; retry < 4; ++retry) {
        EXPECT_EQ(capture.count(QStringLiteral("initialize device Light A: rerty %1").arg(retry)), 1);
    }
    EXPECT_EQ(capture.count(QStringLiteral("rerty 4")), 0);
    // The end of the chain is notified even when it failed; what stays out is deviceInitialized.
    EXPECT_EQ(m_finished.count(light.get()), 1);
    EXPECT_EQ(light->currentAccessoryInfo(), nullptr);
    EXPECT_FALSE(m_rig.management().names().contains(QStringLiteral("deviceInitialized")));
}

TEST_F(LightDeviceInitializationTest, AForbiddenApiIsMarkedAndTheChainTriesAgain)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Oru Strano"), QStringLiteral("SN1"));
    simulated.setForbidden(QStringLiteral("/velbrin/lights"), true);
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    m_rig.bringUp(*light);
    // Each of the five attempts gets as far as the values and is marked forbidden there. The five
    // accessory info requests show that a retry starts from the first step again.
    EXPECT_EQ(light->apiForbiddenCalls, QList<bool>(5, true));
    EXPECT_EQ(simulated.requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).size(), 5);

    // Once the API is allowed, one successful request is enough to take the mark back, without a
    // new chain.
    simulated.setForbidden(QStringLiteral("/velbrin/lights"), false);
    bool result = false;
    light->requestGetLightValues([&result](bool success) { result = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->updatingLightValues(); }));
    EXPECT_TRUE(result);
    EXPECT_EQ(light->apiForbiddenCalls.constLast(), false);
}

TEST_F(LightDeviceInitializationTest, ShowingALightWhileItsAccessoryInfoIsInFlightRetriesLater)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    m_rig.bringUp(*light);
    // Keeps the request unanswered for 100 ms, long enough for the light to be hidden and shown in
    // the meantime.
    simulated.faults().add(RequestMatch::to("GET", QStringLiteral("/velbrin/accessory-info")), Fault::stall(100ms));
    light->requestGetAccessoryInfo({});
    light->setHidden(true);
    LogCapture capture;

    // Showing the light starts a chain whose first step needs the accessory info. That request is
    // already in flight, so the step fails without sending another.
    light->setHidden(false);
    EXPECT_EQ(capture.count(QStringLiteral("initialize device Light A: rerty 0")), 1) << "step 1 failed at once";
    // The first of the two came from the bring-up, the second from the retry after the stalled
    // request had ended.
    ASSERT_TRUE(
        m_rig.advanceUntil([&] { return simulated.requestsTo("GET", QStringLiteral("/velbrin/lights")).size() == 2; }));
    EXPECT_FALSE(light->initializing()) << "a chain started by showing the light leaves the flag alone";
}

TEST_F(LightDeviceInitializationTest, GoingAwayCancelsOutstandingRequestsAfterTheCall)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    m_rig.bringUp(*light);
    // No answer will come, so the request can end only by being cancelled or by running out of
    // time.
    simulated.faults().add(RequestMatch::any(), Fault::silence(), FaultScript::always);
    std::optional<bool> result;
    light->requestGetLightValues([&result](bool success) { result = success; });
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !simulated.requests().isEmpty(); }));

    // The callback must not run inside this call, where the light is in the middle of its change
    // of state.
    light->setReachable(false);
    EXPECT_FALSE(result.has_value()) << "cancelled requests end later, not inside the change";
    ASSERT_TRUE(m_rig.advanceUntil([&] { return result.has_value(); }, 500ms));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(light->updatingLightValues());
}

TEST_F(LightDeviceInitializationTest, ALightDestroyedMidChainHearsNothingMore)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
    // The delay leaves time to destroy the light while its first request is still open.
    simulated.faults().add(RequestMatch::any(), Fault::stall(50ms), FaultScript::always);
    auto light = m_rig.makeLight(simulated, QStringLiteral("Light A"));
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !simulated.requests().isEmpty(); }));
    light.reset();
    // Well past the 4 s between attempts, so a retry left behind by the destroyed light would show
    // up.
    m_rig.settle(15s);
    EXPECT_TRUE(m_rig.management().names().isEmpty());
    EXPECT_TRUE(m_finished.isEmpty());
}

// The retry line names each light as it is named, whatever its name holds.
TEST_F(LightDeviceInitializationTest, LogLinesNameTheLightAsItIs)
{
    int serial = 0;
    for (const QString& name : placeholderNames()) {
        SCOPED_TRACE(name.toStdString());
        // A fresh serial number per round keeps the simulated lights apart.
        SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN%1").arg(++serial));
        simulated.faults().add(RequestMatch::any(), Fault::withStatus(500), FaultScript::always);
        auto light = m_rig.makeLight(simulated, name);
        LogCapture capture;
        light->setReachable(true);
        // Waits for the ending alone, so a line with a wrongly written name still ends the wait
        // and is caught by the full comparison after it.
        EXPECT_TRUE(m_rig.advanceUntil([&] { return capture.count(QStringLiteral(": rerty 0")) == 1; }));
        // Joined with + and not with arg(), so that a marker such as %1 inside a name stays as it
        // is in the expected text.
        EXPECT_EQ(capture.count(QStringLiteral("initialize device ") + name + QStringLiteral(": rerty 0")), 1);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
