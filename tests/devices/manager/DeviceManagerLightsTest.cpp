/*
 * Drives the device manager against simulated lights that answer HTTP on loopback addresses, and
 * checks what it lists, uploads, polls and releases. Most tests first call bringUpThreeLights,
 * which hands the manager one service per light and fills two lists in the order of the setups
 * table, so one index means the same light in all three. The lights are then looked up in the
 * manager by service, while the simulated side shows which requests arrived. Tests about polling
 * or idle uploads start the manager, let it settle and clear the recorded requests before they
 * act, since their counts would otherwise include the start-up traffic.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/http/HTTPDeviceConnection.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "tests/devices/manager/NotificationRecorder.h"
#include "tests/devices/manager/RecordingClient.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Whether the light is gone, once the deletions the event loop would run are done.
bool released(const QPointer<LightDevice>& light)
{
    // A null receiver runs the pending deletions of all objects of this thread. Without this call
    // a light given to deleteLater could outlive the wait, as deferred deletes run only when an
    // event loop handles them or when they are sent by type, as here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // QPointer turns null by itself when its object is destroyed, so this reads no freed memory.
    return light.isNull();
}

// Lets a test switch polling permission while the manager runs. canPoll is read at each call, so a
// change takes effect at the manager's next question, without setting the delegate again.
class AllowingDelegate final : public DeviceManagerDelegate {
public:
    bool shouldLinkAccessoryControls(DeviceManager&) override { return false; }
    bool canPollDevices(DeviceManager&) override { return canPoll; }
    bool canPoll = true;
};

// One row feeds several places: product becomes the simulated model, the service name and the TXT
// "md"; deviceType becomes the TXT "dt" and the serial number, so 201 gives SN-201. Each row needs
// its own type and address to keep the lights apart.
struct LightSetup {
    const char* product;
    const char* productClass;
    int deviceType;
    const char* address;
};

// One light of each of three network products that answer over plain HTTP.
constexpr LightSetup setups[] = {
    {"Vantor Vell", "VantorVellDevice", 200, "127.0.0.1"},
    {"Halvo", "HalvoDevice", 201, "127.0.0.2"},
    {"Vantor Kesh", "VantorKeshDevice", 202, "127.0.0.3"},
};

class DeviceManagerLightsTest : public DeviceManagerFixture {
protected:
    // The client is added before a test finds its first light, so it hears of each connection and
    // the tests can count the calls exactly.
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_rig.manager().addClient(m_client);
    }

    // The service a light announces itself by, as discovery hands it over once resolved.
    NetService announce(const SimulatedLight& simulated, const LightSetup& setup, const QString& name)
    {
        NetService service = LightRig::serviceFor(simulated, name);
        // The "id" is the serial number the simulated light itself reports, so the claim in the
        // service agrees with the light's own answer.
        service.setTxtRecordData(LightRig::txtRecord({{QStringLiteral("dt"), QString::number(setup.deviceType)},
                                                      {QStringLiteral("md"), QString::fromLatin1(setup.product)},
                                                      {QStringLiteral("id"), simulated.serialNumber()}}));
        return service;
    }

    // Three simulated lights found through their services and made reachable; waits until all are listed.
    void bringUpThreeLights()
    {
        // Returns void because the ASSERT macros leave a function by a plain return. The two
        // appends at the end of each round keep the lists in step with the table.
        for (const LightSetup& setup : setups) {
            SimulatedLight& simulated =
                m_rig.simulate(QString::fromLatin1(setup.product), QStringLiteral("SN-%1").arg(setup.deviceType),
                               QString::fromLatin1(setup.address));
            const NetService service = announce(simulated, setup, QString::fromLatin1(setup.product));
            ASSERT_NE(LightRig::addLight(m_rig.manager(), service), nullptr);
            m_simulated.append(&simulated);
            m_netServices.append(service);
        }
        ASSERT_TRUE(m_rig.untilListed(m_rig.manager(), 3)) << "the lights did not all initialise";
    }

    // Looks the light up anew at each call, so it follows a replacement and gives null once the
    // manager has dropped the service. A test that needs the object across a removal keeps its own
    // pointer.
    LightDevice* light(int index) { return m_rig.manager().foundDevice(m_netServices.at(index)); }
    // The lights the manager still holds, for a wait until none has a request in flight.
    QList<LightDevice*> lights()
    {
        QList<LightDevice*> held;
        // Services without a light are skipped, so the list can be shorter than m_netServices and
        // its positions need not match the indexes light() takes.
        for (int index = 0; index < m_netServices.size(); ++index) {
            if (LightDevice* found = light(index)) {
                held.append(found);
            }
        }
        return held;
    }

    int requestCount() const
    {
        // Sums over the three lights and over GET and PUT alike, counted since the last
        // clearRequests. An expected 0 or 1 therefore also rules out unexpected traffic to a light
        // the test did not touch.
        int count = 0;
        for (const SimulatedLight* simulated : m_simulated) {
            count += static_cast<int>(simulated->requests().size());
        }
        return count;
    }

    void clearRequests()
    {
        // as_const keeps the range loop from detaching the Qt list, which could copy it.
        for (SimulatedLight* simulated : std::as_const(m_simulated)) {
            simulated->clearRequests();
        }
    }

    RecordingClient m_client;
    QList<SimulatedLight*> m_simulated;
    QList<NetService> m_netServices;
};

TEST_F(DeviceManagerLightsTest, LightsBuiltFromTheirServicesAreListedWhenReachableAndInitialised)
{
    // The recorder and the log capture must exist before the lights are brought up, because the
    // posts and log lines counted below are made during that step.
    NotificationRecorder recorder{m_rig.services().notificationCenter};
    LogCapture capture;

    bringUpThreeLights();

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(setups[i].product);
        LightDevice* device = light(i);
        EXPECT_EQ(device->productClassName(), QLatin1String(setups[i].productClass));
        EXPECT_TRUE(m_rig.manager().devices().contains(device));
        ASSERT_NE(device->currentAccessoryInfo(), nullptr);
        EXPECT_EQ(device->currentAccessoryInfo()->serialNumber(), QStringLiteral("SN-%1").arg(setups[i].deviceType));
        EXPECT_EQ(m_client.names(device).count(QStringLiteral("deviceDidConnect")), 1);
        for (const QLatin1String name :
             {DeviceNotifications::deviceDidConnect, DeviceNotifications::deviceDidFinishInitialization}) {
            const auto posts = recorder.postsNamed(name);
            // The three lights post under the same names, so the posts are also matched by object;
            // counting by name alone would give 3 instead of 1.
            EXPECT_EQ(std::count_if(posts.begin(), posts.end(), [device](const auto& p) { return p.object == device; }),
                      1)
                << name.data();
        }
        EXPECT_EQ(capture.count(QStringLiteral("Path: %1").arg(QString::fromLatin1(setups[i].address))), 1);
    }
    // The battery light fetched its battery too; the initialisation chain is the lights' own business.
    EXPECT_EQ(m_simulated.at(2)->requestsTo("GET", QStringLiteral("/velbrin/battery-info")).size(), 1);
}

TEST_F(DeviceManagerLightsTest, TheTickUploadsABrightnessEditAndNothingElse)
{
    bringUpThreeLights();
    m_rig.manager().start();
    m_rig.settle(2s);
    clearRequests();

    // Only the working values change here. The original values stand for what the light is known
    // to have, so their reaching 42 below shows that the upload was taken over, not merely sent.
    workingValues(*light(1)).setBrightness(42);

    ASSERT_TRUE(m_rig.advanceUntil(
        [this] { return !m_simulated.at(1)->requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty(); }));
    ASSERT_TRUE(m_rig.advanceUntil([this] { return light(1)->originalLightValues()->brightness() == 42; }));
    // The extra three seconds give a repeated upload or a stray poll time to show up before the
    // count is taken.
    m_rig.settle(3s);
    EXPECT_EQ(requestCount(), 1) << "no client needs updates: one upload, no polls";
    EXPECT_EQ(m_simulated.at(1)->state(LightDocument::Lights)["lights"][0]["brightness"], 42);
}

// What was changed while the lights were not controlled (a settings window left open) is dropped when they are
// controlled again: a rename as much as a value. The light takes its own name again.
TEST_F(DeviceManagerLightsTest, ARenameMadeWhileTheLightsAreNotControlledIsDroppedLikeTheValues)
{
    bringUpThreeLights();
    LightDevice& renamed = *light(0);
    ASSERT_TRUE(renamed.supportsSetAccessoryInfo());
    const QString ownName = renamed.name();
    // The start and stop put the manager into the uncontrolled state after it has already run. The
    // edits must fall between this stop and the next start, as those are the ones to be dropped.
    m_rig.manager().start();
    m_rig.settle(2s);
    m_rig.manager().stop();
    clearRequests();

    // One edit goes to the accessory info of the first light and one to the light values of the
    // second, so both kinds of upload are covered by the loop below.
    renamed.setName(QStringLiteral("Desk"));
    workingValues(*light(1)).setBrightness(42);
    m_rig.manager().start();
    m_rig.settleUntilDelivered(lights(), 3s);

    for (const SimulatedLight* simulated : std::as_const(m_simulated)) {
        EXPECT_TRUE(simulated->requestsTo("PUT", QStringLiteral("/velbrin/accessory-info")).isEmpty());
        EXPECT_TRUE(simulated->requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty());
    }
    EXPECT_EQ(renamed.name(), ownName);
    // Checks beyond the missing requests: the working copy must match the original again, or a
    // later tick would still find a difference and upload it.
    EXPECT_TRUE(renamed.currentAccessoryInfo()->hasSameDisplayName(renamed.originalAccessoryInfo()));
    EXPECT_NE(renamed.customName(renamed.internalName()), QStringLiteral("Desk"));
    EXPECT_FALSE(renamed.sendDataToDevicesIfNeeded()) << "nothing is left to upload";
}

TEST_F(DeviceManagerLightsTest, LightsArePolledOnlyWhileAClientNeedsUpdatesAndTheDelegateAllows)
{
    bringUpThreeLights();
    AllowingDelegate delegate;
    // Both conditions start out unmet and are then met one at a time, so each silent stretch shows
    // that one alone is not enough.
    delegate.canPoll = false;
    m_rig.manager().setDelegate(&delegate);
    m_rig.manager().start();
    m_rig.settle(2s);
    clearRequests();

    m_rig.settle(5s);
    EXPECT_EQ(requestCount(), 0) << "no client needs updates";

    m_client.setNeedsDeviceUpdates(true);
    m_rig.settle(5s);
    EXPECT_EQ(requestCount(), 0) << "the delegate does not allow polling";

    delegate.canPoll = true;
    ASSERT_TRUE(m_rig.advanceUntil([this] {
        return std::all_of(m_simulated.begin(), m_simulated.end(), [](const SimulatedLight* simulated) {
            return !simulated->requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty();
        });
    })) << "every light is polled";

    m_client.setNeedsDeviceUpdates(false);
    // Polls already under way may still arrive after the client stops needing updates. They are
    // given three seconds and cleared, so the next five seconds count new polls only.
    m_rig.settle(3s);
    clearRequests();
    m_rig.settle(5s);
    EXPECT_EQ(requestCount(), 0) << "polling stops with the last client that needs it";
}

// A light whose service went is neither polled nor pinged, nor keeps its idle connection, while its removal waits
// (most such lights are gone); one whose service came back in time is pinged and polled again.
TEST_F(DeviceManagerLightsTest, ALightWhoseServiceWentRestsWhileItsRemovalWaits)
{
    bringUpThreeLights();
    m_client.setNeedsDeviceUpdates(true);
    m_rig.manager().start();
    HTTPDeviceConnection* connection = light(0)->httpConnection();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(m_rig.advanceUntil([connection] { return connection->keepsConnection(); }));

    // This announces a removal without carrying it out: the manager still holds the light, and the
    // service can be kept instead, as happens further down.
    m_rig.manager().bonjourBrowserWillRemoveService(m_rig.vlbBrowser(), m_netServices.at(0));
    EXPECT_FALSE(connection->keepsConnection());
    // Taken after the light was put to rest, so the later difference of exactly one is the pinger
    // made on its return.
    const int echoClients = m_rig.echoNetwork().clientsMade;
    clearRequests();
    m_rig.settleUntilDelivered(lights(), 12s);
    EXPECT_TRUE(m_simulated.at(0)->requests().isEmpty());
    EXPECT_FALSE(m_simulated.at(1)->requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty())
        << "the others are polled";

    m_rig.manager().bonjourBrowserDidKeepService(m_rig.vlbBrowser(), m_netServices.at(0));
    EXPECT_EQ(m_rig.echoNetwork().clientsMade, echoClients + 1) << "its pinger starts again";
    EXPECT_TRUE(m_rig.echoNetwork().pinging());
    EXPECT_TRUE(m_rig.advanceUntil(
        [this] { return !m_simulated.at(0)->requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty(); }));
}

TEST_F(DeviceManagerLightsTest, TurnAllOffCallsTheHandlerOnceAfterEveryLightConfirmed)
{
    // The timeout must exceed the 30 second stall set below; a shorter one would end the late
    // request as a failure instead of a late confirmation.
    m_rig.setDefault(QStringLiteral("httpRequestTimeout"), 60.0);
    bringUpThreeLights();
    for (int i = 0; i < 3; ++i) {
        light(i)->setPowerOn(true);
        // The upload is asked for again at each step of the wait, because the manager's tick was
        // not started here. The original values turn on only once the light has confirmed.
        ASSERT_TRUE(m_rig.advanceUntil([this, i] {
            light(i)->sendDataToDevicesIfNeeded();
            return light(i)->originalLightValues()->lightIsOn();
        }));
    }
    // The second light answers late, within the request's timeout: the handler must wait for it.
    m_simulated.at(1)->faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), Fault::stall(30s));
    int calls = 0;
    bool allOffWhenCalled = false;

    m_rig.manager().turnAllDevicesOff([this, &calls, &allOffWhenCalled] {
        ++calls;
        // The states are read inside the handler. Read after the wait, they would be off even if
        // the handler had been called too early.
        allOffWhenCalled = std::all_of(m_simulated.begin(), m_simulated.end(), [](const SimulatedLight* simulated) {
            return simulated->state(LightDocument::Lights)["lights"][0]["on"] == 0;
        });
    });

    EXPECT_EQ(calls, 0);
    // Ten seconds is well inside the 30 second stall, so the two prompt lights have time to answer
    // while the second is still pending.
    m_rig.settle(10s);
    EXPECT_EQ(calls, 0) << "the second light has not answered yet";
    ASSERT_TRUE(m_rig.advanceUntil([&calls] { return calls == 1; }));
    EXPECT_TRUE(allOffWhenCalled);
    m_rig.settle(5s);
    EXPECT_EQ(calls, 1);
}

TEST_F(DeviceManagerLightsTest, TurnAllOffStillEndsWhenALightGoesAwayWithItsUploadInFlight)
{
    m_rig.setDefault(QStringLiteral("httpRequestTimeout"), 60.0);
    bringUpThreeLights();
    light(0)->setPowerOn(true);
    m_simulated.at(0)->faults().add(RequestMatch::to("PUT", QStringLiteral("/velbrin/lights")), Fault::silence());
    int calls = 0;

    m_rig.manager().turnAllDevicesOff([&calls] { ++calls; });
    // The service may go only after the upload has arrived; removed earlier, the light would have
    // no request in flight and the case would not be reached.
    ASSERT_TRUE(m_rig.advanceUntil(
        [this] { return !m_simulated.at(0)->requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty(); }));
    EXPECT_EQ(calls, 0);
    // Fetched before the removal, since the lookup by service would not find the light afterwards.
    const QPointer<LightDevice> leaving = light(0);
    m_rig.manager().bonjourBrowserDidRemoveService(m_rig.vlbBrowser(), m_netServices.at(0));

    ASSERT_TRUE(m_rig.advanceUntil([&leaving] { return released(leaving); }))
        << "the manager releases the light it made";
    EXPECT_EQ(calls, 1);
}

TEST_F(DeviceManagerLightsTest, ServicesAreAddedReplacedAndRemovedThroughTheProductTable)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-201"));
    const NetService service = announce(simulated, setups[1], QStringLiteral("Halvo"));
    NotificationRecorder recorder{m_rig.services().notificationCenter};

    // Type 203 with model "Lamp" matches no product, so the add reports false and leaves no light
    // behind under the service.
    NetService unknown = LightRig::serviceFor(simulated, QStringLiteral("Unknown"));
    unknown.setTxtRecordData(LightRig::txtRecord(
        {{QStringLiteral("dt"), QStringLiteral("203")}, {QStringLiteral("md"), QStringLiteral("Lamp")}}));
    EXPECT_FALSE(m_rig.manager().bonjourBrowserDidAddService(m_rig.vlbBrowser(), unknown));
    EXPECT_EQ(m_rig.manager().foundDevice(unknown), nullptr);

    ASSERT_TRUE(m_rig.manager().bonjourBrowserDidAddService(m_rig.vlbBrowser(), service));
    const QPointer<LightDevice> first = m_rig.manager().foundDevice(service);
    ASSERT_TRUE(m_rig.manager().bonjourBrowserDidAddService(m_rig.vlbBrowser(), service));
    const QPointer<LightDevice> second = m_rig.manager().foundDevice(service);
    EXPECT_NE(first, second) << "an equal service replaces the light kept under it";
    ASSERT_TRUE(m_rig.advanceUntil([&first] { return released(first); })) << "the replaced, unlisted light is released";

    // Being found is not enough to be listed: the light must also be reachable and finish its
    // initialisation.
    second->setReachable(true);
    ASSERT_TRUE(
        m_rig.advanceUntil([this, &second] { return m_rig.manager().devices() == QList<LightDevice*>{second}; }));

    // Another service with the listed light's "id" (the light renamed, or any device claiming it): the listed
    // light keeps its entry, so it still leaves the list when its own service goes.
    const NetService renamed = announce(simulated, setups[1], QStringLiteral("Halvo (2)"));
    // The add is accepted, yet the lookup by the first service and the list must both stay as they
    // were.
    ASSERT_TRUE(m_rig.manager().bonjourBrowserDidAddService(m_rig.vlbBrowser(), renamed));
    EXPECT_EQ(m_rig.manager().foundDevice(service), second);
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{second});

    // Replacing the first light and listing the second may have left posts; clearing them makes
    // the count below cover the two removals only.
    recorder.clear();
    // The same removal is sent twice on purpose: the second finds no light and must not post
    // another disconnect.
    m_rig.manager().bonjourBrowserDidRemoveService(m_rig.vlbBrowser(), renamed);
    m_rig.manager().bonjourBrowserDidRemoveService(m_rig.vlbBrowser(), renamed);
    EXPECT_EQ(m_rig.manager().foundDevice(renamed), nullptr);
    EXPECT_EQ(recorder.postsNamed(DeviceNotifications::deviceDidDisconnect).size(), 1) << "removed once";
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{second});
    m_rig.manager().bonjourBrowserDidRemoveService(m_rig.vlbBrowser(), service);
    EXPECT_TRUE(m_rig.manager().devices().isEmpty()) << "no light stays listed once its service is gone";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
