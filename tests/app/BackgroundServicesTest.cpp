/*
 * Drives the background services through sleep, power-off, session changes, log-out and the manual
 * toggle, and checks when they stop, when the lights go off and when the inhibitor is let go.
 * Events start at the fake logind, cross the private bus to the LogindClient and reach the
 * services, whose effect is read from the simulated lights, the fake's list of inhibitors and the
 * captured log. Nothing crosses the bus at once, so each event is followed by a wait for its
 * result. Tests with lights list them before they start the services and set the switch-off
 * default before both.
 */
#include "app/BackgroundServices.h"

#include "desktop/LogindClient.h"
#include "desktop/UserNotificationCenter.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/dbus/FakeLogind.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <algorithm>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// The tests compare its address with the manager's delegate: it is set while the services run and
// null once sleep has stopped them.
class AllowingDelegate final : public DeviceManagerDelegate {
public:
    bool shouldLinkAccessoryControls(DeviceManager&) override { return false; }
    bool canPollDevices(DeviceManager&) override { return true; }
};

// Reads the simulated light's own document and not the manager's view of it, so the answer changes
// only when a switch-off has really reached the light.
bool isLit(const SimulatedLight& light)
{
    return light.state(LightDocument::Lights)["lights"][0]["on"] == 1;
}

// The services over a device manager with two lit simulated lights, and logind as a fake on a private bus. The fake
// answers in real time; the bound of a switch-off runs on the fixture's manual clock.
class BackgroundServicesTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the services below take the rig's manager and clock. The
        // fake registers before the client connects, so the client's first question finds it
        // there.
        DeviceManagerFixture::SetUp();
        ASSERT_TRUE(m_bus.isRunning());
        m_logind = std::make_unique<FakeLogind>(m_bus.connect(QStringLiteral("logind")));
        ASSERT_TRUE(m_logind->registered());
        m_logindClient = std::make_unique<LogindClient>(m_bus.connect(QStringLiteral("program")));
        // Port 0 leaves the choice to the system, so test runs side by side do not compete for one
        // port.
        m_backgroundServices = std::make_unique<BackgroundServices>(
            m_rig.manager(), m_delegate, *m_logindClient, m_rig.services().clock, LumidockJsonRpc::Ports{0, 1});
        // The session is known (and the signals subscribed) once the first answer is back.
        ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logindClient->sessionActive().has_value(); }));
    }

    void TearDown() override
    {
        // The services refer to the rig's manager and clock, so they go before the base fixture
        // tears down.
        m_backgroundServices.reset();
        DeviceManagerFixture::TearDown();
    }

    // Lit simulated lights found through their services and listed.
    void bringUpLitLights(int count)
    {
        for (int i = 0; i < count; ++i) {
            SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Vell"), QStringLiteral("SN-%1").arg(i),
                                                       QStringLiteral("127.0.0.%1").arg(i + 1));
            // The whole document is read, changed in one field and written back, so its other
            // fields stay. This is done before the light is added, and on the simulated side, so
            // it costs no PUT request that a test would count.
            Json lights = simulated.state(LightDocument::Lights);
            lights["lights"][0]["on"] = 1;
            simulated.setState(LightDocument::Lights, lights);
            ASSERT_NE(LightRig::addLight(m_rig.manager(), simulated, QStringLiteral("Light %1").arg(i)), nullptr);
            m_lights.append(&simulated);
        }
        ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), count)) << "the lights did not all initialise";
    }

    // Starts the services and waits until logind has handed out their inhibitor.
    void startServices()
    {
        m_backgroundServices->startAllServices();
        // An event sent before the inhibitor has arrived would find nothing to release, and a
        // later wait for inhibitor 0 to close could miss its cause.
        ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logindClient->holdsInhibitor(); }));
    }

    bool inhibitorClosed(std::size_t index) const
    {
        // An index not yet handed out counts as not closed, which lets a test wait on an inhibitor
        // before it exists.
        return m_logind->inhibitors().size() > index && m_logind->inhibitors()[index].closedAtMs.has_value();
    }

    // Which lights were lit at the moment the fake saw an inhibitor closed.
    std::shared_ptr<QList<bool>> litWhenInhibitorClosed()
    {
        // Shared between the test and the connection, which appends one entry per light at each
        // close: two lights and one close give two entries, and a second close would add two more.
        auto lit = std::make_shared<QList<bool>>();
        QObject::connect(m_logind.get(), &FakeLogind::inhibitorClosed, m_logind.get(), [this, lit](int) {
            for (const SimulatedLight* light : std::as_const(m_lights)) {
                lit->append(isLit(*light));
            }
        });
        return lit;
    }

    // Members go in reverse order, so the bus outlasts the fake and the client connected to it,
    // and the delegate and the client outlast the services that refer to them.
    PrivateBus m_bus;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<LogindClient> m_logindClient;
    AllowingDelegate m_delegate;
    std::unique_ptr<BackgroundServices> m_backgroundServices;
    // Not owned; in the order of creation, so at(0) is the light with SN-0.
    QList<SimulatedLight*> m_lights;
};

TEST_F(BackgroundServicesTest, SleepSwitchesTheLightsOffBeforeTheInhibitorGoesAndWakeStartsAgain)
{
    // Without this default, sleep stops the services but sends the lights nothing.
    m_rig.setDefault(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), true);
    bringUpLitLights(2);
    startServices();
    EXPECT_EQ(m_rig.manager().delegate(), &m_delegate);
    const auto lit = litWhenInhibitorClosed();
    // Captured only from here, so lines logged during the start do not enter the order checked
    // below.
    LogCapture log;

    m_logind->emitPrepareForSleep(true);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return inhibitorClosed(0); }));
    // Exactly two entries also show that only one inhibitor had been closed by then.
    EXPECT_EQ(*lit, (QList<bool>{false, false})) << "both lights confirmed before the inhibitor went";
    EXPECT_FALSE(m_backgroundServices->servicesRunning());
    EXPECT_EQ(m_rig.manager().delegate(), nullptr);
    for (const SimulatedLight* light : std::as_const(m_lights)) {
        // One request for each light: the switch-off is neither repeated nor sent again by the
        // stop that follows it.
        EXPECT_EQ(light->requestsTo("PUT", QStringLiteral("/velbrin/lights")).size(), 1);
    }
    const QStringList order = {QStringLiteral("willSleep(_:)"),
                               QStringLiteral("turnAllDevicesOff(reason:) DeviceManager will try to power off all "
                                              "devices (system sleep)"),
                               QStringLiteral("turnAllDevicesOff(reason:) DeviceManager did turn off all devices"),
                               QStringLiteral("stopAllServices()")};
    QStringList seen;
    for (const LogCapture::Line& line : log.lines()) {
        // Only exact matches are kept, so other lines may come between, but one of these four
        // missing, repeated or out of place makes the comparison fail.
        if (std::any_of(order.cbegin(), order.cend(), [&line](const QString& text) { return line.message == text; })) {
            seen.append(line.message);
        }
    }
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(), order.join(QLatin1Char('\n')).toStdString());

    m_logind->emitPrepareForSleep(false);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logindClient->holdsInhibitor(); }));
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    EXPECT_EQ(m_rig.manager().delegate(), &m_delegate);
    // The fake keeps closed inhibitors in its list: the one released for sleep and the one taken
    // on waking.
    EXPECT_EQ(m_logind->inhibitors().size(), 2U);
}

TEST_F(BackgroundServicesTest, ALightThatNeverAnswersHoldsSleepForTheBoundOnly)
{
    m_rig.setDefault(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), true);
    bringUpLitLights(2);
    // Only the PUT goes unanswered. Reads still work, so the light can be listed like the other
    // one.
    m_lights.at(1)->faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), Fault::silence());
    startServices();
    LogCapture log;

    m_logind->emitPrepareForSleep(true);
    // The clock barely moves until the bound has started and the answering light has confirmed.
    ASSERT_TRUE(::advanceUntil(
        m_rig.services().clock, [this] { return m_backgroundServices->isSwitchingOff(); }, 1ms));
    ASSERT_TRUE(::advanceUntil(
        m_rig.services().clock, [this] { return !isLit(*m_lights.at(0)); }, 1ms));
    // The bound is 4000 ms, so this advances 3500 ms. The waits above used 1 ms steps to leave
    // most of the last 500 ms unspent; larger steps could pass the bound before these checks.
    m_rig.settle(BackgroundServices::switchOffBound - 500ms);
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    EXPECT_TRUE(m_logindClient->holdsInhibitor());

    // 3500 ms and 500 ms make up the full bound, whatever the steps before added.
    m_rig.settle(500ms);
    EXPECT_FALSE(m_backgroundServices->servicesRunning());
    ASSERT_TRUE(m_rig.advanceUntil([this] { return inhibitorClosed(0); }));
    EXPECT_EQ(log.count(QStringLiteral("did not all confirm the switch-off within 4000 ms")), 1);
}

TEST_F(BackgroundServicesTest, WithoutTheSettingSleepLeavesTheLightsOnAndPowerOffChangesNothing)
{
    bringUpLitLights(1);
    startServices();

    m_logind->emitPrepareForShutdown(true);
    // Power-off releases the inhibitor even with no light to switch off, so that the shutdown is
    // not held up.
    ASSERT_TRUE(m_rig.advanceUntil([this] { return inhibitorClosed(0); }));
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    m_logind->emitPrepareForShutdown(false);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logindClient->holdsInhibitor(); }));

    m_logind->emitPrepareForSleep(true);
    // Index 1, because the cancelled shutdown used up inhibitor 0 and a new one was taken after
    // it.
    ASSERT_TRUE(m_rig.advanceUntil([this] { return inhibitorClosed(1); }));
    EXPECT_FALSE(m_backgroundServices->servicesRunning());
    EXPECT_TRUE(isLit(*m_lights.at(0)));
    // No request at all, which a light merely found lit would not prove.
    EXPECT_TRUE(m_lights.at(0)->requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty());
}

TEST_F(BackgroundServicesTest, PowerOffSwitchesTheLightsOffFirstAndKeepsTheServicesRunning)
{
    m_rig.setDefault(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), true);
    bringUpLitLights(2);
    startServices();
    const auto lit = litWhenInhibitorClosed();

    m_logind->emitPrepareForShutdown(true);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return inhibitorClosed(0); }));
    EXPECT_EQ(*lit, (QList<bool>{false, false}));
    // Unlike sleep, power-off does not stop the services, so a cancelled shutdown needs only a new
    // inhibitor and no restart.
    EXPECT_TRUE(m_backgroundServices->servicesRunning());

    // A cancelled shutdown: the lock stands again for the next one.
    m_logind->emitPrepareForShutdown(false);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logindClient->holdsInhibitor(); }));
    EXPECT_EQ(m_logind->inhibitors().size(), 2U);
}

TEST_F(BackgroundServicesTest, SessionSwitchedAwayStopsTheServicesAndBackStartsThem)
{
    // The default is on, so the light that stays lit below shows that switching sessions does not
    // consult it, while logging out does.
    m_rig.setDefault(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), true);
    bringUpLitLights(1);
    startServices();
    LogCapture log;

    m_logind->setSessionActive(false);
    // The inhibitor goes with the stopped services; no sleep or shutdown was announced here.
    ASSERT_TRUE(m_rig.advanceUntil([this] { return inhibitorClosed(0); }));
    EXPECT_FALSE(m_backgroundServices->servicesRunning());
    EXPECT_EQ(log.count(QStringLiteral("userSessionDidResignActive(_:)")), 1);
    EXPECT_TRUE(isLit(*m_lights.at(0))) << "switching away is no log-out";

    m_logind->setSessionActive(true);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logindClient->holdsInhibitor(); }));
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    EXPECT_EQ(log.count(QStringLiteral("userSessionDidBecomeActive(_:)")), 1);

    // Logging out switches the lights off; logind holds no lock for it, so nothing waits.
    m_logind->setSessionState(QStringLiteral("closing"));
    ASSERT_TRUE(m_rig.advanceUntil([this] { return !isLit(*m_lights.at(0)); }));
    EXPECT_EQ(log.count(QStringLiteral("(log out or power off)")), 1);
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
}

TEST_F(BackgroundServicesTest, StartingTwiceKeepsOneSetAndTheToggleFollowsTheState)
{
    startServices();
    m_backgroundServices->startAllServices();
    // Gives a surplus inhibitor time to arrive over the bus; counting at once would pass even if
    // the second start had asked for one.
    m_rig.settle(1s);
    EXPECT_EQ(m_logind->inhibitors().size(), 1U);

    m_backgroundServices->toggleDeviceManagerEnabled();
    EXPECT_FALSE(m_backgroundServices->servicesRunning());
    // Stopping what is already stopped changes nothing, and the next toggle starts the services:
    // it goes by their state, not by how many calls came before.
    m_backgroundServices->stopAllServices();
    m_backgroundServices->toggleDeviceManagerEnabled();
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_logind->inhibitors().size() == 2U && inhibitorClosed(0); }));
}

// The update manager is made as the services start, a client of the manager while they run, and released as they
// stop; the services count as running only with it.
TEST_F(BackgroundServicesTest, TheUpdateManagerLivesWhileTheServicesRun)
{
    UserNotificationCenter notifications(m_bus.connect(QStringLiteral("notifications")), QStringLiteral("Lumidock"),
                                         QStringLiteral("lumidock"));
    RecordingAlertPresenter alerts;
    ConfiguredHelpLinks helpLinks;
    int made = 0;
    // The factory is set before the start, which is when it is called. It counts its calls and
    // captures this test's locals by reference.
    m_backgroundServices->setUpdateManagerFactory([&] {
        ++made;
        return std::make_unique<UpdateManager>(
            UpdateManager::Services{testInterfaceServices(m_rig.services(), m_rig.manager(), alerts, helpLinks.links()),
                                    notifications,
                                    nullptr,
                                    QStringLiteral("Lumidock"),
                                    [] { return QDate(2026, 12, 15); },
                                    {},
                                    [](LightDevice&) {}});
    });
    EXPECT_EQ(m_backgroundServices->updateManager(), nullptr);
    startServices();
    m_backgroundServices->startAllServices();
    ASSERT_NE(m_backgroundServices->updateManager(), nullptr);
    EXPECT_EQ(made, 1) << "a second start makes no second manager";
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    // A weak reference does not keep the update manager alive, so its expiry below shows that
    // stopping destroyed it and did not just hide it.
    const std::weak_ptr<DeviceManagerClient> client = m_backgroundServices->updateManager()->weakReference();

    m_backgroundServices->stopAllServices();
    EXPECT_EQ(m_backgroundServices->updateManager(), nullptr);
    EXPECT_TRUE(client.expired());
    m_backgroundServices->toggleDeviceManagerEnabled();
    // A restart calls the factory again; the earlier manager is not reused.
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    // The fixture's services outlive this test's locals, so the manager that uses the alerts and
    // help links is released before they go.
    m_backgroundServices->stopAllServices();
}

// With every port of the control server taken the services count as off, which the switch shows; its next use tries
// the server again instead of stopping the device manager.
TEST_F(BackgroundServicesTest, WithoutAFreePortTheServicesCountAsOffAndTheToggleRetriesTheServer)
{
    QTcpServer takenPort;
    // With no port named, the system picks a free one, and the listening socket keeps it taken
    // until it is closed.
    ASSERT_TRUE(takenPort.listen(QHostAddress::LocalHost));
    // Replaces the fixture's services before they have started. Their control server has just the
    // taken port to try, so it cannot come up.
    m_backgroundServices =
        std::make_unique<BackgroundServices>(m_rig.manager(), m_delegate, *m_logindClient, m_rig.services().clock,
                                             LumidockJsonRpc::Ports{takenPort.serverPort(), 1});
    LogCapture capture;
    startServices();
    // The device manager and the inhibitor do not depend on the server: both are there, though the
    // services count as off.
    EXPECT_TRUE(m_rig.manager().isStarted());
    EXPECT_FALSE(m_backgroundServices->servicesRunning());

    m_backgroundServices->toggleDeviceManagerEnabled();
    EXPECT_TRUE(m_rig.manager().isStarted()) << "the toggle stopped the services instead of trying the server again";
    EXPECT_FALSE(m_backgroundServices->servicesRunning());
    // One failure from the start and one from the toggle, so the toggle did try the server again.
    EXPECT_EQ(capture.count(QStringLiteral("Failed to create Websocket")), 2);

    takenPort.close();
    m_backgroundServices->toggleDeviceManagerEnabled();
    EXPECT_TRUE(m_backgroundServices->servicesRunning());
    m_rig.settle(1s);
    // The retries add only the missing server; the parts already running do not start a second
    // time.
    EXPECT_EQ(m_logind->inhibitors().size(), 1U) << "the services took their inhibitor once";

    // With the server up the services count as on, so the same toggle now stops the device manager
    // too.
    m_backgroundServices->toggleDeviceManagerEnabled();
    EXPECT_FALSE(m_rig.manager().isStarted());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
