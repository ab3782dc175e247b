/*
 * Checks a DeviceManager against scripted lights, clients and delegates, with no network behind
 * them. A test builds FakeLight objects on a manager, plays their reports by hand, and then
 * compares the device list, the posted notifications, the client callbacks and the log with what
 * it expects. Most tests share the rig's manager, while table-driven tests that need a fresh
 * device list build their own inside the loop. Recorders and log captures see only what happens
 * after they are made, so where they stand relative to the setup steps decides what is counted.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/devices/manager/FakeLight.h"
#include "tests/devices/manager/NotificationRecorder.h"
#include "tests/devices/manager/RecordingClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinting.h"

#include <QSignalSpy>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Answers the delegate's questions with what the test set and counts them.
class TestDelegate final : public DeviceManagerDelegate {
public:
    // The manager asks this when one light's values change. The default of false keeps lights
    // independent unless a test turns linking on.
    bool shouldLinkAccessoryControls(DeviceManager&) override { return linkControls; }
    bool canPollDevices(DeviceManager&) override
    {
        // Counting the questions lets a test tell a refused poll from a poll that was never
        // considered.
        ++pollQuestions;
        return canPoll;
    }

    bool linkControls = false;
    bool canPoll = true;
    int pollQuestions = 0;
};

// A client that implements only what every client must.
class SilentClient final : public DeviceManagerClient {
public:
    // Reads a plain field, so a test can change the answer between two ticks without adding the
    // client again.
    bool needsDeviceUpdates() const override { return needs; }
    bool needs = false;
};

// Picks the captured messages of the device information category in their logged order, so other
// log traffic during the same step can't upset an exact comparison.
QStringList deviceInfoLines(const LogCapture& capture)
{
    QStringList lines;
    for (const LogCapture::Line& line : capture.lines()) {
        if (line.category == LogCategory::DeviceInfo) {
            lines.append(line.message);
        }
    }
    return lines;
}

// Owns the lights a test makes on the rig's manager and hands them out by reference. light() gives
// an object the manager has not listed, and listedLight() takes it through its first accessory
// info so that it is offered to the list.
class DeviceManagerTest : public DeviceManagerFixture {
protected:
    void TearDown() override
    {
        // Each light was built with a reference to the rig's manager, so the lights are destroyed
        // first, before the base class tears down its part.
        m_lights.clear();
        DeviceManagerFixture::TearDown();
    }

    // A light that is not listed yet.
    FakeLight& light(const QString& name)
    {
        // The vector holds pointers, so a reference returned earlier stays valid when a later
        // light makes the vector grow.
        m_lights.push_back(std::make_unique<FakeLight>(m_rig.manager(), name));
        return *m_lights.back();
    }

    // A light that has reported its initialisation and so is listed.
    FakeLight& listedLight(const QString& name, const QString& serialNumber, bool reachable = true)
    {
        // Reachability is set before the accessory info because the first info reports the
        // initialisation. The manager then already sees the final state when it decides about
        // listing, replacing and announcing the light.
        FakeLight& made = light(name);
        made.setReachable(reachable);
        made.receiveAccessoryInfo(serialNumber);
        return made;
    }

    // Gives the names in list order, so a comparison checks the places as well as the members.
    QStringList deviceNames() const
    {
        QStringList names;
        for (const LightDevice* device : m_rig.manager().devices()) {
            names.append(device->name());
        }
        return names;
    }

private:
    std::vector<std::unique_ptr<FakeLight>> m_lights;
};

// Runs each kind of report through the manager and checks four things: which notification is
// posted, on which object, with what user info, and which client callback follows it.
TEST_F(DeviceManagerTest, EveryReportBecomesItsNotificationThenItsClientCallback)
{
    enum class Object { Light, Manager };
    // A row is one report and its expected outcome. The rows run one after another against the
    // same light and clients, so what they record has to be reset for each row.
    const struct {
        const char* label;
        std::function<void(DeviceManager&, LightDevice*)> report;
        QLatin1String notification;
        // Tells who the notification is posted for. With Manager the light has to be found through
        // the user info, with Light the posting object is the light itself.
        Object object;
        // True means the user info holds exactly one key, "device", leading to the reporting
        // light. False means there is no key at all.
        bool userInfo;
        const char* callback;
    } cases[] = {
        {"name", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::deviceNameDidChange, d); },
         DeviceNotifications::deviceDidRename, Object::Manager, true, "deviceNameDidChange"},
        {"configuration will change",
         [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::deviceConfigurationWillChange, d); },
         DeviceNotifications::deviceConfigurationWillChange, Object::Light, true, "deviceConfigurationWillChange"},
        {"configuration did change",
         [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::deviceConfigurationDidChange, d); },
         DeviceNotifications::deviceConfigurationChanged, Object::Light, true, "deviceConfigurationDidChange"},
        {"settings", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::deviceSettingsDidChange, d); },
         DeviceNotifications::deviceSettingsChanged, Object::Manager, true, "deviceSettingsDidChange"},
        {"accessory info", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::deviceInfoDidChange, d); },
         DeviceNotifications::deviceAccessoryInfoChanged, Object::Manager, true, "deviceInfoDidChange"},
        {"api enabled", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::deviceApiEnabledDidChange, d); },
         DeviceNotifications::deviceApiEnabledDidChange, Object::Light, false, "deviceApiEnabledDidChange"},
        {"battery", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::batteryInfoDidChange, d); },
         DeviceNotifications::batteryInfoDidChange, Object::Manager, true, "batteryInfoDidChange"},
        {"will upload scene", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::willUploadScene, d); },
         DeviceNotifications::willUploadScene, Object::Manager, true, "willUploadScene"},
        {"did upload scene", [](DeviceManager& m, LightDevice* d) { m.report(DeviceEvent::didUploadScene, d); },
         DeviceNotifications::didUploadScene, Object::Manager, true, "didUploadScene"},
        {"hide", [](DeviceManager& m, LightDevice* d) { m.deviceDidHide(d); }, DeviceNotifications::deviceDidDisconnect,
         Object::Light, false, "deviceDidDisconnect"},
        {"unhide", [](DeviceManager& m, LightDevice* d) { m.deviceDidUnhide(d); },
         DeviceNotifications::deviceDidConnect, Object::Light, false, "deviceDidConnect"},
        {"reachable", [](DeviceManager& m, LightDevice* d) { m.deviceReachabilityDidChange(d, true); },
         DeviceNotifications::deviceDidConnect, Object::Light, false, "deviceDidConnect"},
        {"unreachable", [](DeviceManager& m, LightDevice* d) { m.deviceReachabilityDidChange(d, false); },
         DeviceNotifications::deviceDidDisconnect, Object::Light, false, "deviceDidDisconnect"},
    };

    // The light is not listed: its reports are fanned out all the same.
    FakeLight& reporting = light(QStringLiteral("Light A"));
    RecordingClient client;
    // Overrides no callback, so each report also passes through a client that has nothing to say
    // about it.
    SilentClient silent;
    m_rig.manager().addClient(client);
    m_rig.manager().addClient(silent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        client.clear();
        NotificationRecorder recorder{m_rig.services().notificationCenter};
        // Starts at -1 so that an observer that never ran can't be mistaken for one that ran
        // before any client, which leaves 0 here.
        int clientCallsSeenByObserver = -1;
        // The observer notes how many callbacks the client has had at the moment of the post. A
        // manager that called its clients first would leave 1 here instead of 0.
        m_rig.services().notificationCenter.addObserver(
            c.notification, nullptr, &recorder,
            [&](const NotificationCenter::Notification&) { clientCallsSeenByObserver = client.calls().size(); });

        c.report(m_rig.manager(), &reporting);

        // This has to be an assertion that stops the test, because the next line takes the first
        // post and an empty list has none. It also rules out a second notification for the same
        // report.
        ASSERT_EQ(recorder.names(), QStringList{c.notification});
        const NotificationRecorder::Post& post = recorder.posts().first();
        QObject* const expectedObject =
            c.object == Object::Light ? static_cast<QObject*>(&reporting) : static_cast<QObject*>(&m_rig.manager());
        EXPECT_EQ(post.object, expectedObject);
        EXPECT_EQ(post.userInfoKeys, c.userInfo ? QStringList{QStringLiteral("device")} : QStringList());
        EXPECT_EQ(post.userInfoDevice, c.userInfo ? &reporting : nullptr);
        EXPECT_EQ(client.names(), QStringList{QString::fromLatin1(c.callback)});
        EXPECT_EQ(client.calls().first().device, &reporting);
        EXPECT_EQ(clientCallsSeenByObserver, 0) << "observers run before any client";
    }
}

// A connect report writes one line that gathers the light's fields. The Wi-Fi entry shows the
// frequency in GHz with one decimal: 5180 MHz is 5.18 GHz and appears as 5.2 GHz.
TEST_F(DeviceManagerTest, ConnectAnnouncementWritesTheDeviceInformationLog)
{
    FakeLight& reporting = light(QStringLiteral("Light A"));
    reporting.receiveAccessoryInfo(QStringLiteral("SN-1"),
                                   QStringLiteral(R"("wifi-info": {"frequencyMHz": 5180, "rssi": -40})"));
    // The capture begins after the accessory info has been applied, so whatever the first listing
    // of the light logs stays out of the comparison.
    LogCapture capture;

    m_rig.manager().deviceDidUnhide(&reporting);

    // One line: a light that comes for a second among many costs one line, not one a field.
    const QStringList expected = {
        QStringLiteral("Product: , Display Name: Light A, Serial: SN-1, Wi-Fi: 5.2 GHz, Firmware: %1, Connection: HTTP")
            .arg(reporting.firmwareDisplayVersion()),
    };
    EXPECT_EQ(deviceInfoLines(capture), expected);

    // A disconnect writes nothing.
    capture.clear();
    m_rig.manager().deviceDidHide(&reporting);
    EXPECT_TRUE(deviceInfoLines(capture).isEmpty());
}

// The manager's answer is yes as soon as one client says yes, and no when there are no clients or
// all of them decline.
TEST_F(DeviceManagerTest, BluetoothPairingIsDownloadedWhenOneLivingClientAsks)
{
    FakeLight& reporting = light(QStringLiteral("Light A"));
    EXPECT_FALSE(m_rig.manager().shouldDownloadBluetoothPairing(&reporting)) << "no client";

    RecordingClient declining;
    m_rig.manager().addClient(declining);
    EXPECT_FALSE(m_rig.manager().shouldDownloadBluetoothPairing(&reporting));

    {
        // Lives only in this block. Its end destroys the client without removeClient(), so the
        // question after the block shows that the manager has let go of it by itself.
        RecordingClient asking;
        asking.setDownloadsPairing(true);
        m_rig.manager().addClient(asking);
        EXPECT_TRUE(m_rig.manager().shouldDownloadBluetoothPairing(&reporting));
    }
    EXPECT_FALSE(m_rig.manager().shouldDownloadBluetoothPairing(&reporting)) << "a destroyed client no longer answers";
    // The three questions are the one after it was added, the one with the asking client present
    // and the one after that client was destroyed. The very first question came before it was
    // added and doesn't count.
    EXPECT_EQ(declining.count(QStringLiteral("shouldDownloadBluetoothPairing")), 3);
}

// Covers the three ways a client list can go wrong: the same client added twice, a client removed,
// and a client destroyed while still added.
TEST_F(DeviceManagerTest, ClientsAreHeldWeaklyAndCanBeRemoved)
{
    FakeLight& reporting = light(QStringLiteral("Light A"));
    RecordingClient kept;
    RecordingClient removed;
    m_rig.manager().addClient(kept);
    m_rig.manager().addClient(kept);
    m_rig.manager().addClient(removed);
    m_rig.manager().removeClient(removed);
    {
        // Destroyed at the end of the block while still added. The report below must get past it
        // without calling into an object that no longer exists.
        RecordingClient destroyed;
        m_rig.manager().addClient(destroyed);
    }

    m_rig.manager().report(DeviceEvent::deviceSettingsDidChange, &reporting);

    EXPECT_EQ(kept.names(), QStringList{QStringLiteral("deviceSettingsDidChange")}) << "added twice, called once";
    EXPECT_TRUE(removed.calls().isEmpty());
}

// One tick always offers each listed light the chance to send. It goes on to poll only if the
// light sent nothing, some client needs updates, and the delegate, if there is one, allows it.
TEST_F(DeviceManagerTest, TickUploadsAlwaysAndPollsOnlyWhenAClientNeedsItAndTheDelegateAllows)
{
    const struct {
        const char* label;
        // Three states are needed, since having no client and having a client that needs nothing
        // are separate cases that both end without a poll.
        std::optional<bool> clientNeedsUpdates; // none: no client
        std::optional<bool> delegateAllows;     // none: no delegate
        bool lightSent;
        int polls;
    } cases[] = {
        {"no client", std::nullopt, std::nullopt, false, 0},
        {"client needs nothing", false, true, false, 0},
        {"client needs updates, no delegate", true, std::nullopt, false, 1},
        {"client needs updates, delegate allows", true, true, false, 1},
        {"client needs updates, delegate refuses", true, false, false, 0},
        {"the light sent something", true, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row gets its own manager, so clients and delegates of earlier rows can't influence
        // it. The light, client and delegate are declared later and are therefore destroyed before
        // the manager.
        DeviceManager tested(m_rig.services().services);
        FakeLight device(tested, QStringLiteral("Light A"));
        device.setReachable(true);
        device.receiveAccessoryInfo(QStringLiteral("SN-1"));
        // This is the light's answer to the upload step. True means that it sent something in this
        // tick, and then the poll is left out even though client and delegate would both permit
        // it.
        device.sendResult = c.lightSent;
        RecordingClient client(c.clientNeedsUpdates.value_or(false));
        if (c.clientNeedsUpdates.has_value()) {
            tested.addClient(client);
        }
        TestDelegate delegate;
        // The fallback of true has no effect on the row without a delegate, because the delegate
        // is then never set on the manager.
        delegate.canPoll = c.delegateAllows.value_or(true);
        if (c.delegateAllows.has_value()) {
            tested.setDelegate(&delegate);
        }

        tested.updateDevices();

        EXPECT_EQ(device.sendCalls, 1) << "uploads go out whatever the clients and the delegate say";
        EXPECT_EQ(device.pollCalls, c.polls);
    }
}

// Follows the poll count through three ticks: refused by a delegate, allowed once that delegate is
// gone, and not needed by any client that is left.
TEST_F(DeviceManagerTest, AClientOrDelegateThatIsGoneNoLongerCounts)
{
    FakeLight& device = listedLight(QStringLiteral("Light A"), QStringLiteral("SN-1"));
    SilentClient staying;
    m_rig.manager().addClient(staying);
    {
        SilentClient needing;
        needing.needs = true;
        m_rig.manager().addClient(needing);
        TestDelegate refusing;
        refusing.canPoll = false;
        m_rig.manager().setDelegate(&refusing);
        m_rig.manager().updateDevices();
        // One question shows that the delegate was really consulted, so the missing poll comes
        // from its refusal and not from a lack of clients in need.
        EXPECT_EQ(refusing.pollQuestions, 1);
        EXPECT_EQ(device.pollCalls, 0);

        // Set after the refused tick and before the block ends. The next tick then still has a
        // client in need, and only the vanished delegate makes the difference.
        staying.needs = true;
    }
    EXPECT_EQ(m_rig.manager().delegate(), nullptr);
    m_rig.manager().updateDevices();
    EXPECT_EQ(device.pollCalls, 1) << "a client that implements no callback still counts; no delegate: polls run";

    // The only living client now needs nothing. The destroyed client still had its need set to
    // true, so if it were counted the poll count would rise to 2.
    staying.needs = false;
    m_rig.manager().updateDevices();
    EXPECT_EQ(device.pollCalls, 1);
}

// Starts and stops twice in a row and expects one real start, one real stop and one log line for
// each repeated call.
TEST_F(DeviceManagerTest, StartedManagerTicksUntilStoppedAndStartStopAreIdempotent)
{
    FakeLight& device = listedLight(QStringLiteral("Light A"), QStringLiteral("SN-1"));
    LogCapture capture;
    EXPECT_FALSE(m_rig.manager().isStarted());

    m_rig.manager().start();
    m_rig.manager().start();
    // Waits for several ticks instead of one, to show that the timer repeats.
    ASSERT_TRUE(m_rig.advanceUntil([&device] { return device.sendCalls >= 5; })) << "a tick every 1 ms of test time";
    m_rig.manager().stop();
    m_rig.manager().stop();
    // Taken after the stop. Any tick during the 3 s of settling would raise the count above this
    // value.
    const int ticks = device.sendCalls;
    m_rig.settle(3s);

    EXPECT_EQ(device.sendCalls, ticks);
    EXPECT_EQ(capture.count(QStringLiteral("will start device manager")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("device manager already started")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("will stop device manager")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("device manager already stopped")), 1);

    // The lights survive a stop.
    m_rig.manager().start();
    ASSERT_TRUE(m_rig.advanceUntil([&device, ticks] { return device.sendCalls > ticks; }));
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{&device});
}

// The bounds show in the rows: 0.011 is accepted as it stands, while 0.01 is already too small. A
// value that is too small becomes 0.02 and is not moved to the nearest accepted one. Text that is
// no number ends at 0.02 too, and 1e300 is cut to 86400.
TEST_F(DeviceManagerTest, AnUpdateIntervalOutOfRangeIsCorrectedAndLoggedInsteadOfEndingTheProgram)
{
    const struct {
        QVariant stored;
        double interval;
        bool logged;
    } cases[] = {
        {0.5, 0.5, false},      {0.011, 0.011, false}, {0.01, 0.02, true},
        {0.0, 0.02, true},      {-3.0, 0.02, true},    {QStringLiteral("soon"), 0.02, true},
        {1e300, 86400.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Stored before the manager is made, so that the new manager finds the value when it sets
        // up its timer.
        m_rig.setDefault(QStringLiteral("devicesUpdateTimerInterval"), c.stored);
        LogCapture capture;

        const auto tested = m_rig.makeManager();
        tested->start();

        EXPECT_DOUBLE_EQ(tested->devicesUpdateTimerInterval().count(), c.interval);
        // The text is matched only up to "too", so corrections at both ends of the range are
        // counted by the same check.
        EXPECT_EQ(capture.count(QStringLiteral("device update time interval too")), c.logged ? 1 : 0);
        EXPECT_TRUE(tested->isStarted());
        tested->stop();
    }
}

// Four reports reach the manager: three new lights and then the first one again. Each gives one
// pair of list signals and one connect notification, but the repeated one neither adds an entry
// nor moves the light to the end.
TEST_F(DeviceManagerTest, InitialisedLightsAreListedInOrderAndOnceAgainKeepTheirPlace)
{
    NotificationRecorder recorder{m_rig.services().notificationCenter};
    QSignalSpy aboutToChange(&m_rig.manager(), &DeviceManager::devicesAboutToChange);
    QSignalSpy changed(&m_rig.manager(), &DeviceManager::devicesChanged);

    FakeLight& a = listedLight(QStringLiteral("Light A"), QStringLiteral("SN-A"));
    FakeLight& b = listedLight(QStringLiteral("Light B"), QStringLiteral("SN-B"), false);
    FakeLight& noInfo = light(QStringLiteral("Light C"));
    // Reported directly, without any accessory info, so this light has no serial number from a
    // reply and must still be listed.
    m_rig.manager().deviceInitialized(&noInfo);
    m_rig.manager().deviceInitialized(&a);

    EXPECT_EQ(deviceNames(),
              (QStringList{QStringLiteral("Light A"), QStringLiteral("Light B"), QStringLiteral("Light C")}));
    QList<QObject*> connected;
    for (const auto& post : recorder.postsNamed(DeviceNotifications::deviceDidConnect)) {
        connected.append(post.object);
    }
    EXPECT_EQ(connected, (QList<QObject*>{&a, &b, &noInfo, &a})) << "new lights always, the same object again too";
    EXPECT_EQ(aboutToChange.count(), 4);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(m_rig.manager().visibleDevices(), (QList<LightDevice*>{&a}))
        << "B is unreachable, C never became reachable";
}

// When a second object reports a serial number that is already listed, the listed object's
// reachability alone decides who keeps the place. The new object's reachability only decides
// whether a successful replacement is announced as a connect.
TEST_F(DeviceManagerTest, ANewObjectTakesTheListedPlaceOfItsSerialNumberOnlyFromAnUnreachableLight)
{
    const struct {
        const char* label;
        bool listedReachable;
        bool newReachable;
        bool replaced;
        bool announced;
    } cases[] = {
        {"listed unreachable, new reachable", false, true, true, true},
        {"listed unreachable, new unreachable", false, false, true, false},
        {"listed reachable, new reachable", true, true, false, false},
        {"listed reachable, new unreachable", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceManager tested(m_rig.services().services);
        FakeLight first(tested, QStringLiteral("First"));
        FakeLight other(tested, QStringLiteral("Other"));
        FakeLight second(tested, QStringLiteral("Second"));
        // Both lights are listed while reachable, with different serial numbers. The second entry
        // is there to show that a replacement goes into the old place and is not appended.
        for (FakeLight* listed : {&first, &other}) {
            listed->setReachable(true);
            listed->receiveAccessoryInfo(listed == &first ? QStringLiteral("SN-1") : QStringLiteral("SN-2"));
        }
        // Changed only after the listing, so the first light already holds its place when the
        // row's real starting state is set.
        first.setReachable(c.listedReachable);
        second.setReachable(c.newReachable);
        // Made after the setup, so the connects and disconnects caused by listing the first two
        // lights and changing their reachability aren't counted.
        NotificationRecorder recorder{m_rig.services().notificationCenter};
        LogCapture capture;

        second.receiveAccessoryInfo(QStringLiteral("SN-1"));

        // The newcomer takes index 0 from the first light and the other light stays at index 1. If
        // the newcomer is refused, the list is unchanged and the refusal is logged once.
        const QList<LightDevice*> expected =
            c.replaced ? QList<LightDevice*>{&second, &other} : QList<LightDevice*>{&first, &other};
        EXPECT_EQ(tested.devices(), expected);
        EXPECT_EQ(recorder.postsNamed(DeviceNotifications::deviceDidConnect).size(), c.announced ? 1 : 0);
        EXPECT_EQ(capture.count(QStringLiteral("of the reachable light")), c.replaced ? 0 : 1);
    }
}

// A refused light is not forgotten. It waits until the listed object with its serial number stops
// answering, and then moves in without having to report again.
TEST_F(DeviceManagerTest, AWaitingLightTakesThePlaceWhenTheListedOneBecomesUnreachableOrGoesAway)
{
    FakeLight& listed = listedLight(QStringLiteral("Old"), QStringLiteral("SN-1"));
    // Has the same serial number as the listed, reachable light, so it is initialised but gets no
    // place yet. The assertion below makes sure that the test really starts from this state.
    FakeLight& moved = listedLight(QStringLiteral("Moved"), QStringLiteral("SN-1"));
    ASSERT_EQ(m_rig.manager().devices(), QList<LightDevice*>{&listed});
    NotificationRecorder recorder{m_rig.services().notificationCenter};

    listed.setReachable(false);

    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{&moved});
    // The order matters to observers: the old object's disconnect comes first and the new object's
    // connect second, so the two are never announced as connected together.
    EXPECT_EQ(recorder.names(),
              (QStringList{DeviceNotifications::deviceDidDisconnect, DeviceNotifications::deviceDidConnect}));
    EXPECT_EQ(recorder.posts().at(0).object, &listed);
    EXPECT_EQ(recorder.posts().at(1).object, &moved);

    // The old object coming back does not push the new one out while that one answers.
    listed.setReachable(true);
    listed.receiveAccessoryInfo(QStringLiteral("SN-1"));
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{&moved});
}

// A name the user gave a light whose object was gone goes to that light's next listed object, once, or at once to
// one already listed; an empty name gives the light back its own.
TEST_F(DeviceManagerTest, ANameKeptForAGoneLightGoesOnceToItsNextListedObject)
{
    DeviceManager& manager = m_rig.manager();
    // No light with this serial number exists yet, so the manager has to keep the name until one
    // is listed.
    manager.nameReturningLight(QStringLiteral("SN-1"), QStringLiteral("Desk"));
    FakeLight& other = listedLight(QStringLiteral("Other"), QStringLiteral("SN-2"));
    FakeLight& back = listedLight(QStringLiteral("Lamp"), QStringLiteral("SN-1"));
    EXPECT_EQ(back.name(), QStringLiteral("Desk"));
    EXPECT_EQ(other.name(), QStringLiteral("Other")) << "another light took the name";

    // A reachable light keeps its place against a newcomer. Only by making this one unreachable
    // can the next object with SN-1 be listed, which is what tests whether the name is used a
    // second time.
    back.setReachable(false);
    FakeLight& later = listedLight(QStringLiteral("Later"), QStringLiteral("SN-1"));
    ASSERT_EQ(manager.devices(), (QList<LightDevice*>{&other, &later}));
    EXPECT_EQ(later.name(), QStringLiteral("Later")) << "the name was given twice";

    manager.nameReturningLight(QStringLiteral("SN-2"), QStringLiteral("Shelf"));
    EXPECT_EQ(other.name(), QStringLiteral("Shelf"));
    manager.nameReturningLight(QStringLiteral("SN-2"), QString());
    EXPECT_EQ(other.name(), QStringLiteral("Other"));
}

// The lights go on when at most half of the visible ones are lit, and off when more than half are.
// One lit of two gives on, two of three gives off. Only lights that differ from the target switch,
// so three lit of four means three switches and the dark one stays as it is.
TEST_F(DeviceManagerTest, ToggleSwitchesTheVisibleLightsThatDifferFromTheMajorityRule)
{
    const struct {
        QList<bool> on;
        bool target;
        int switched;
    } cases[] = {
        {{}, true, 0},
        {{true, false, false}, true, 2},
        {{true, true, false}, false, 2},
        {{true, false}, true, 1},
        {{true, true, false, false}, true, 2},
        {{true, true, true, false}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on.size());
        DeviceManager tested(m_rig.services().services);
        std::vector<std::unique_ptr<FakeLight>> lights;
        for (const bool on : c.on) {
            lights.push_back(std::make_unique<FakeLight>(tested, QStringLiteral("Light %1").arg(lights.size())));
            lights.back()->setReachable(true);
            // The size is read after the light was added, so the serial numbers start at SN-1.
            // They must differ, because a second reachable light with a repeated number would not
            // be listed.
            lights.back()->receiveAccessoryInfo(QStringLiteral("SN-%1").arg(lights.size()));
            lights.back()->setLightValues(on);
        }
        // A hidden light is not visible: neither counted nor switched.
        FakeLight hidden(tested, QStringLiteral("Hidden"));
        hidden.setReachable(true);
        hidden.receiveAccessoryInfo(QStringLiteral("SN-hidden"));
        // Being lit makes a wrong count visible. With one visible light on and one off, counting
        // this one too would give two lit of three and turn the target from on to off.
        hidden.setLightValues(true);
        hidden.setHidden(true);
        NotificationRecorder recorder{m_rig.services().notificationCenter};

        // Asked before the toggle, since the toggle changes the very states from which the answer
        // is worked out.
        EXPECT_EQ(tested.shouldTurnAllLightsOn(), c.target);
        tested.togglePowerForAllDevices();

        const auto switches = recorder.postsNamed(DeviceNotifications::lightsDidSwitch);
        EXPECT_EQ(switches.size(), c.switched);
        for (const auto& post : switches) {
            EXPECT_EQ(qobject_cast<LightDevice*>(post.object)->powerOn(), c.target);
            EXPECT_TRUE(post.userInfoKeys.isEmpty());
        }
        // Looks at all visible lights and not just those that posted, so lights that already
        // matched the target are shown to have kept their state.
        for (const auto& light : lights) {
            EXPECT_EQ(light->powerOn(), c.target);
        }
        EXPECT_TRUE(hidden.powerOn());
    }
}

// With nothing to switch off there is nothing to wait for, so the handler has to run before the
// call returns. The counter is read straight afterwards and rises by exactly one each time.
TEST_F(DeviceManagerTest, TurnAllOffCallsTheHandlerOnceAtOnceWhenNothingIsLit)
{
    int calls = 0;
    m_rig.manager().turnAllDevicesOff([&calls] { ++calls; });
    EXPECT_EQ(calls, 1) << "no visible lights";

    listedLight(QStringLiteral("Light A"), QStringLiteral("SN-A")).setLightValues(false);
    // This light is given no light values at all, so the check covers both a light that is off and
    // one whose state the test never set.
    listedLight(QStringLiteral("Light B"), QStringLiteral("SN-B"));
    m_rig.manager().turnAllDevicesOff([&calls] { ++calls; });
    EXPECT_EQ(calls, 2) << "none lit";
}

// Hiding writes to the user defaults as well as to the light, so undoing it has to clear both.
TEST_F(DeviceManagerTest, UnhideAllShowsEveryLightAndForgetsTheHiddenList)
{
    const QString key = QStringLiteral("HiddenDeviceIdentifiers");
    FakeLight& a = listedLight(QStringLiteral("Light A"), QStringLiteral("SN-A"));
    FakeLight& b = listedLight(QStringLiteral("Light B"), QStringLiteral("SN-B"));
    a.setHidden(true);
    b.setHidden(true);
    ASSERT_EQ(m_rig.services().defaults.store().stringList(key).size(), 2);
    // Begins after the hiding, so that only what unhideAll() posts is counted: one connect for
    // each of the two lights.
    NotificationRecorder recorder{m_rig.services().notificationCenter};

    m_rig.manager().unhideAll();

    EXPECT_FALSE(a.hidden());
    EXPECT_FALSE(b.hidden());
    // The key itself must be gone, which is stricter than an empty list being stored under it.
    EXPECT_FALSE(m_rig.services().defaults.store().contains(key));
    EXPECT_EQ(recorder.postsNamed(DeviceNotifications::deviceDidConnect).size(), 2);
    EXPECT_EQ(m_rig.manager().visibleDevices().size(), 2);
}

TEST_F(DeviceManagerTest, AFilterSetFromOutsideAppliesAtOnce)
{
    FakeLight& a = listedLight(QStringLiteral("Light A"), QStringLiteral("SN-A"));
    FakeLight& b = listedLight(QStringLiteral("Light B"), QStringLiteral("SN-B"), false);
    EXPECT_EQ(m_rig.manager().visibleDevices(), QList<LightDevice*>{&a});

    // The filter returns true for lights to show. This one turns the default's choice around, so
    // the visible light changes from A to B without any new report from a light.
    m_rig.manager().setDeviceFilter([](const LightDevice& device) { return !device.reachable(); });
    EXPECT_EQ(m_rig.manager().visibleDevices(), QList<LightDevice*>{&b});

    m_rig.manager().setDeviceFilter({});
    EXPECT_EQ(m_rig.manager().visibleDevices(), QList<LightDevice*>{&a}) << "an empty filter restores the default";
    // Setting and resetting the filter leaves the sorting alone: there is still one descriptor, by
    // name.
    ASSERT_EQ(m_rig.manager().deviceSortDescriptors().size(), 1);
    EXPECT_EQ(m_rig.manager().deviceSortDescriptors().first().key, QStringLiteral("name"));
}

// The first light's brightness is changed and the other two are watched. They start at 50, the
// value setLightValues() gives, and go to 40 only if a delegate is present and says that the
// controls are linked.
TEST_F(DeviceManagerTest, ABrightnessChangeReachesTheOtherVisibleLightsOnlyWhileTheDelegateLinksControls)
{
    const struct {
        const char* label;
        std::optional<bool> delegateLinks; // none: no delegate
        double followers;
    } cases[] = {
        {"no delegate", std::nullopt, 50.0},
        {"controls not linked", false, 50.0},
        {"controls linked", true, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceManager tested(m_rig.services().services);
        TestDelegate delegate;
        delegate.linkControls = c.delegateLinks.value_or(false);
        if (c.delegateLinks.has_value()) {
            tested.setDelegate(&delegate);
        }
        std::vector<std::unique_ptr<FakeLight>> lights;
        for (const char* name : {"A", "B", "C"}) {
            lights.push_back(std::make_unique<FakeLight>(tested, QString::fromLatin1(name)));
            lights.back()->setReachable(true);
            lights.back()->receiveAccessoryInfo(QStringLiteral("SN-") + QString::fromLatin1(name));
            // Values are needed on each light before the change, since the followers' brightness
            // is read from them afterwards.
            lights.back()->setLightValues(true);
        }

        // Only the first light is touched directly. Whatever the others show below has reached
        // them through the manager.
        workingValues(*lights.at(0)).setBrightness(40);

        EXPECT_DOUBLE_EQ(lights.at(1)->currentLightValues()->brightness(), c.followers);
        EXPECT_DOUBLE_EQ(lights.at(2)->currentLightValues()->brightness(), c.followers);
        // Passing the change on must be finished when the setter returns. A group update left open
        // would still be reported here.
        EXPECT_FALSE(tested.isInGroupedUpdate());
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
