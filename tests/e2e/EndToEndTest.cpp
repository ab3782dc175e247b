// Lights found, reached and lost as on a real network: simulated lights announce themselves through a private
// avahi-daemon in their own namespaces (tests/support/netns/with-private-avahi.sh), each with its own address
// 127.0.0.N and host name "lightN.local", and the device manager, then the real program, find them, resolve them,
// ping them and initialise them over HTTP.

#include "app/BackgroundServices.h"
#include "desktop/LogindClient.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "foundation/json/JsonCoding.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/devices/manager/RecordingClient.h"
#include "tests/e2e/EndToEndTimes.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/e2e/PrivateDaemonTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/dbus/FakeLogind.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/lightsim/HostileLight.h"
#include "tests/support/lightsim/RecordedRequest.h"
#include "tests/support/netns/LightNetwork.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

using namespace EndToEndTimes;

// Discovery, resolution, the first echo reply and three HTTP requests per light, on a busy two-core machine.
constexpr auto connectTimeout = 15s;

// A light answers echo requests within this time; the third request in a row without a reply makes it unreachable.
constexpr double pingTimeout = 0.4;
constexpr int pingThreshold = 3;
// From the last echo reply until the light counts as unreachable: the threshold's requests go out every two
// timeouts and the last one times out, with room for a slow machine.
constexpr auto unreachableTimeout = 8s;

// The desktop's usual limit of open descriptors, under which the program must stay up among hundreds of services.
constexpr int desktopOpenFileLimit = 1024;
// How long the program is left among hostile devices, and how much log it may write meanwhile.
constexpr auto hostileWatchTime = 10s;
constexpr qint64 logLimit = 2 * 1024 * 1024;

// Halvo lights announced as "_hap._tcp" services on another port: their HTTP API is on port 9123 whatever the
// announced port.
constexpr quint16 hapApiPort = 9123;

// Light N as such a Halvo light, announcing port 5000 + N.
LightNetwork::LightSpec halvoOnHap(int number)
{
    return {.number = number,
            .product = QStringLiteral("Halvo"),
            .serviceType = QStringLiteral("_hap._tcp"),
            .listenPort = hapApiPort,
            .announcedPort = static_cast<quint16>(5000 + number)};
}

const QStringList initialisationRequests = {
    QStringLiteral("GET /velbrin/accessory-info"),
    QStringLiteral("GET /velbrin/lights/settings"),
    QStringLiteral("GET /velbrin/lights"),
};

QByteArray header(const RecordedRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// How many echo requests to the light at the address timed out, from the line at `from` on, before the light logged
// that they timed out too often; -1 when it never did.
int echoTimeoutsUntilUnreachable(const std::vector<LogCapture::Line>& lines, std::size_t from, const LightDevice& light,
                                 const QHostAddress& lightAddress)
{
    // The pinger names the light by its address, the light names itself by its description.
    const QString address = QStringLiteral("(%1) #").arg(lightAddress.toString());
    const QString unreachable = QStringLiteral("ping to %1 #").arg(light.description());
    int timeouts = 0;
    for (auto line = lines.cbegin() + static_cast<std::ptrdiff_t>(from); line != lines.cend(); ++line) {
        if (line->message.contains(address) && line->message.contains(QStringLiteral(" timed out time="))) {
            ++timeouts;
        }
        if (line->message.contains(unreachable) && line->message.contains(QStringLiteral(" timed out too often ("))) {
            return timeouts;
        }
    }
    return -1;
}

bool isLit(const SimulatedLight& light)
{
    return light.state(LightDocument::Lights)["lights"][0]["on"] == 1;
}

void light(SimulatedLight& simulated)
{
    Json lights = simulated.state(LightDocument::Lights);
    lights["lights"][0]["on"] = 1;
    simulated.setState(LightDocument::Lights, lights);
}

class AllowingDelegate final : public DeviceManagerDelegate {
public:
    bool shouldLinkAccessoryControls(DeviceManager&) override { return false; }
    bool canPollDevices(DeviceManager&) override { return true; }
};

class EndToEndTest : public PrivateDaemonTest {
protected:
    void SetUp() override
    {
        PrivateDaemonTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        UserDefaults& defaults = m_defaults.store();
        defaults.setValue(QStringLiteral("pingTimeout"), pingTimeout);
        defaults.setValue(QStringLiteral("pingTimeoutInARowThreshold"), pingThreshold);
    }

    void addLights(const QList<LightNetwork::LightSpec>& specs)
    {
        for (const LightNetwork::LightSpec& spec : specs) {
            ASSERT_TRUE(m_network.add(spec)) << m_network.errorString().toStdString();
        }
        ASSERT_TRUE(m_network.waitUntilAnnounced(announceTimeout)) << m_network.errorString().toStdString();
    }

    static LightDevice* listed(const DeviceManager& manager, int number)
    {
        for (LightDevice* device : manager.devices()) {
            if (device->bonjourService() && device->bonjourService()->name() == LightNetwork::serviceName(number)) {
                return device;
            }
        }
        return nullptr;
    }

    NetService serviceKey(int number) const
    {
        return NetService(LightNetwork::serviceName(number), LightNetwork::serviceType(m_network.spec(number)),
                          QStringLiteral("local"));
    }

    // Waits until the program has run the light's initialisation chain.
    ::testing::AssertionResult initialisedBy(const LumidockProcess& program, int number,
                                             std::chrono::milliseconds timeout = programTimeout) const
    {
        if (waitUntil(
                [this, number] {
                    return requestLines(m_network.light(number).requests()).mid(0, initialisationRequests.size()) ==
                           initialisationRequests;
                },
                timeout)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "light " << number << " was not initialised; the program wrote:\n"
                                             << program.output().toStdString();
    }

    // The light's initialisation chain reached the simulated light in order, with the light's host name.
    void expectInitialisedOverHttp(int number) const
    {
        SCOPED_TRACE(number);
        const SimulatedLight& light = m_network.light(number);
        EXPECT_EQ(requestLines(light.requests()).mid(0, initialisationRequests.size()), initialisationRequests);
        ASSERT_FALSE(light.requests().isEmpty());
        // Resolved through the host name, as the application reaches real lights.
        EXPECT_EQ(header(light.requests().first(), "Host"),
                  LightNetwork::hostName(number).toUtf8() + ':' + QByteArray::number(light.port()));
    }

    // The connect and disconnect announcements the client heard, for one light or for all.
    static QStringList announcements(const RecordingClient& client, const LightDevice* device = nullptr)
    {
        QStringList names = client.names(device);
        names.removeIf([](const QString& name) {
            return name != QLatin1String("deviceDidConnect") && name != QLatin1String("deviceDidDisconnect");
        });
        return names;
    }
};

TEST_F(EndToEndTest, ManagerFindsInitialisesFollowsAndLosesLights)
{
    addLights({
        {.number = 2, .product = QStringLiteral("Vantor")},
        {.number = 3, .product = QStringLiteral("Strano")},
        halvoOnHap(4),
    });
    LogCapture capture;
    RecordingClient client;
    // The program's own services: the daemon and the lights keep real time.
    SystemClock systemClock;
    NotificationCenter notificationCenter;
    LightSceneServices scenes;
    DeviceServices services{systemClock, notificationCenter, m_defaults.preferences(), scenes};
    DeviceManager manager(services);
    manager.addClient(client);
    manager.start();

    // Found, resolved, pinged, initialised over HTTP and listed.
    ASSERT_TRUE(waitUntil(
        [&manager] {
            const QList<LightDevice*> devices = manager.devices();
            return devices.size() == 3 &&
                   std::none_of(devices.cbegin(), devices.cend(), [](LightDevice* d) { return d->initializing(); });
        },
        connectTimeout))
        << manager.devices().size() << " lights listed";
    for (const int number : {2, 3, 4}) {
        SCOPED_TRACE(number);
        LightDevice* device = listed(manager, number);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(manager.foundDevice(serviceKey(number)), device);
        EXPECT_TRUE(device->reachable());
        // Its first answer is told by its listing.
        EXPECT_EQ(capture.count(QStringLiteral("Serial: %1, ").arg(m_network.light(number).serialNumber())), 1);
        EXPECT_EQ(announcements(client, device), QStringList{QStringLiteral("deviceDidConnect")});
        EXPECT_EQ(device->bonjourService()->hostName(), LightNetwork::hostName(number));
        expectInitialisedOverHttp(number);
    }
    EXPECT_EQ(manager.visibleDevices().size(), 3);
    EXPECT_EQ(listed(manager, 4)->baseURL(), QStringLiteral("http://light4.local:%1").arg(hapApiPort));

    // A changed TXT record is followed without losing the light.
    QPointer<LightDevice> light2 = listed(manager, 2);
    const QList<QByteArray> txt2 = LightNetwork::txtFor(*SimulatedProduct::named(QStringLiteral("Vantor")), 2);
    m_network.announcement(2).setTxt({txt2[0], txt2[1], "id=L2-changed"});
    const QString update = QStringLiteral("netService(_:didUpdateTXTRecord:) %1").arg(LightNetwork::serviceName(2));
    const auto updatedLine = [&capture, &update](const QString& text) {
        const auto lines = capture.lines();
        return std::any_of(lines.cbegin(), lines.cend(), [&update, &text](const LogCapture::Line& line) {
            return line.message.startsWith(update) && line.message.contains(text);
        });
    };
    ASSERT_TRUE(waitUntil([&] { return updatedLine(QStringLiteral("\"id=L2-changed\"")); }, connectTimeout));
    EXPECT_EQ(listed(manager, 2), light2.data());
    EXPECT_EQ(manager.foundDevice(serviceKey(2)), light2.data());
    EXPECT_EQ(announcements(client, light2), QStringList{QStringLiteral("deviceDidConnect")});

    // An emptied record takes the light away; its next record brings a new light object for it.
    client.clear();
    m_network.announcement(2).setTxt({});
    ASSERT_TRUE(waitUntil([&] { return listed(manager, 2) == nullptr; }, connectTimeout));
    EXPECT_EQ(manager.foundDevice(serviceKey(2)), nullptr);
    EXPECT_EQ(announcements(client), QStringList{QStringLiteral("deviceDidDisconnect")});
    client.clear();
    m_network.light(2).clearRequests();
    m_network.announcement(2).setTxt(txt2);
    ASSERT_TRUE(waitUntil([&] { return listed(manager, 2) != nullptr && !listed(manager, 2)->initializing(); },
                          connectTimeout));
    EXPECT_EQ(announcements(client, listed(manager, 2)), QStringList{QStringLiteral("deviceDidConnect")});
    expectInitialisedOverHttp(2);

    // A withdrawn announcement removes its light, and only that one.
    client.clear();
    const LightDevice* light3 = listed(manager, 3);
    m_network.announcement(3).withdraw();
    ASSERT_TRUE(waitUntil([&] { return listed(manager, 3) == nullptr; }, connectTimeout));
    EXPECT_EQ(manager.foundDevice(serviceKey(3)), nullptr);
    EXPECT_EQ(announcements(client), QStringList{QStringLiteral("deviceDidDisconnect")});
    EXPECT_EQ(announcements(client, light3), QStringList{QStringLiteral("deviceDidDisconnect")});
    EXPECT_EQ(manager.devices().size(), 2);

    // A light that stops answering echo requests becomes unreachable at the threshold's timeout in a row: it stays
    // listed but is no longer shown. When it answers again it is initialised anew and connects again.
    client.clear();
    QPointer<LightDevice> light4 = listed(manager, 4);
    const auto beforeSilence = capture.lines().size();
    ASSERT_TRUE(m_network.setAnswersEcho(4, false)) << m_network.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&light4] { return !light4->reachable(); }, unreachableTimeout));
    EXPECT_EQ(announcements(client, light4), QStringList{QStringLiteral("deviceDidDisconnect")});
    EXPECT_TRUE(manager.devices().contains(light4.data()));
    EXPECT_FALSE(manager.visibleDevices().contains(light4.data()));
    EXPECT_EQ(echoTimeoutsUntilUnreachable(capture.lines(), beforeSilence, *light4, LightNetwork::address(4)),
              pingThreshold);

    m_network.light(4).clearRequests();
    ASSERT_TRUE(m_network.setAnswersEcho(4, true)) << m_network.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&light4] { return light4->reachable() && !light4->initializing(); }, connectTimeout));
    EXPECT_EQ(announcements(client, light4),
              (QStringList{QStringLiteral("deviceDidDisconnect"), QStringLiteral("deviceDidConnect")}));
    EXPECT_TRUE(manager.visibleDevices().contains(light4.data()));
    expectInitialisedOverHttp(4);

    manager.stop();
}

TEST_F(EndToEndTest, ProgramFindsAndInitialisesLightsAndEndsCleanlyOnSigterm)
{
    addLights({
        {.number = 5, .product = QStringLiteral("Vantor")},
        halvoOnHap(6),
    });
    LumidockProcess program;
    ASSERT_TRUE(program.start()) << program.errorString().toStdString();

    for (const int number : {5, 6}) {
        ASSERT_TRUE(initialisedBy(program, number));
        expectInitialisedOverHttp(number);
    }

    const std::optional<int> exitCode = program.terminate(terminationTimeout);
    ASSERT_TRUE(exitCode.has_value()) << program.errorString().toStdString();
    EXPECT_EQ(*exitCode, 0) << program.output().toStdString();

    // The log file holds the whole run, closed behind the last line.
    const QString log = program.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("will start device manager")));
    for (const int number : {5, 6}) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(log.contains(QStringLiteral("Serial: %1, ").arg(m_network.light(number).serialNumber())));
        EXPECT_TRUE(log.contains(QStringLiteral("Path: 127.0.0.%1\n").arg(number)));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Connection: HTTP, ")));
    // Ended through its termination path: discovery stopped, every line written.
    const qsizetype terminating = log.indexOf(QStringLiteral("applicationWillTerminate(_:)"));
    ASSERT_GE(terminating, 0) << log.toStdString();
    EXPECT_GT(log.indexOf(QStringLiteral("will stop device manager"), terminating), terminating);
}

// A light that is leaving: the daemon has dropped its host's address record while its service is still announced.
// The program reaches it at the address its service resolved to (its host name no longer resolves, and a lookup of
// it keeps the resolver busy for seconds), under its host name, and its end waits for no lookup.
TEST_F(EndToEndTest, ALightWhoseHostNameNoLongerResolvesIsReachedAndHoldsUpNoQuit)
{
    constexpr int number = 7;
    addLights({{.number = number, .product = QStringLiteral("Vantor")}});
    // Silent to pings, the light is found and resolved but not asked for anything yet.
    ASSERT_TRUE(m_network.setAnswersEcho(number, false)) << m_network.errorString().toStdString();
    LumidockProcess program;
    ASSERT_TRUE(program.start(
        {{QStringLiteral("pingTimeout"), pingTimeout}, {QStringLiteral("pingTimeoutInARowThreshold"), pingThreshold}}))
        << program.errorString().toStdString();
    const QString resolved =
        QStringLiteral("netServiceDidResolveAddress(_:) %1").arg(LightNetwork::serviceName(number));
    ASSERT_TRUE(waitUntil([&] { return program.logText().contains(resolved); }, programTimeout));

    // The same service, announced again for the host without its address record: the program keeps the light.
    SimulatedAnnouncement& announced = m_network.announcement(number);
    SimulatedAnnouncement::Record record = announced.record();
    record.address.reset();
    announced.withdraw();
    SimulatedAnnouncement nameless(record);
    nameless.publish();
    ASSERT_TRUE(waitUntil([&nameless] { return nameless.isEstablished(); }, announceTimeout));
    // The daemon forgets a withdrawn record a second after its goodbye.
    ASSERT_TRUE(
        waitUntil([] { return QHostInfo::fromName(LightNetwork::hostName(number)).error() == QHostInfo::HostNotFound; },
                  announceTimeout))
        << "the light's host name still resolves";

    SimulatedLight& light = m_network.light(number);
    light.clearRequests();
    ASSERT_TRUE(m_network.setAnswersEcho(number, true)) << m_network.errorString().toStdString();
    EXPECT_TRUE(waitUntil([&light] { return !light.requests().isEmpty(); }, connectTimeout))
        << "the light is not reached; the program logged:\n"
        << program.logText().toStdString();
    if (!light.requests().isEmpty()) {
        EXPECT_EQ(header(light.requests().constFirst(), "Host"),
                  LightNetwork::hostName(number).toUtf8() + ':' + QByteArray::number(light.port()))
            << "under its host name";
    }

    QElapsedTimer ending;
    ending.start();
    const std::optional<int> exitCode = program.terminate(terminationTimeout);
    ASSERT_TRUE(exitCode.has_value()) << program.errorString().toStdString();
    EXPECT_EQ(*exitCode, 0) << program.output().toStdString();
    EXPECT_FALSE(program.output().contains(QStringLiteral("not its teardown"))) << program.output().toStdString();
    // A lookup of the gone name lasts five seconds; the program's own end a fraction of one.
    EXPECT_LT(ending.elapsed(), 4000) << "the end waited for a lookup";
}

// Sleep and power-off as logind (a fake on a private system bus) announces them, with lights found through the
// private avahi-daemon and kept fresh by polling.
TEST_F(EndToEndTest, LightsAreOffBeforeTheMachineSleepsOrPowersOffAndPollingFollowsTheServices)
{
    addLights({{.number = 7, .product = QStringLiteral("Vantor")}, {.number = 8, .product = QStringLiteral("Vantor")}});
    for (const int number : {7, 8}) {
        light(m_network.light(number));
    }
    m_defaults.store().setValue(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), true);
    PrivateBus systemBus;
    ASSERT_TRUE(systemBus.isRunning());
    FakeLogind logind(systemBus.connect(QStringLiteral("logind")));
    ASSERT_TRUE(logind.registered());
    SystemClock systemClock;
    NotificationCenter notificationCenter;
    LightSceneServices scenes;
    DeviceServices services{systemClock, notificationCenter, m_defaults.preferences(), scenes};
    DeviceManager manager(services);
    RecordingClient client;
    client.setNeedsDeviceUpdates(true);
    manager.addClient(client);
    AllowingDelegate delegate;
    LogindClient logindClient(systemBus.connect(QStringLiteral("program")));
    BackgroundServices backgroundServices(manager, delegate, logindClient, systemClock, LumidockJsonRpc::Ports{0, 1});
    ASSERT_TRUE(waitUntil([&logindClient] { return logindClient.sessionActive().has_value(); }, connectTimeout));

    const QList<int> numbers = {7, 8};
    const auto everyLight = [this, &numbers](const std::function<bool(const SimulatedLight&)>& condition) {
        return std::all_of(numbers.cbegin(), numbers.cend(),
                           [this, &condition](int number) { return condition(m_network.light(number)); });
    };
    const auto polled = [](const SimulatedLight& simulated) {
        return !simulated.requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty();
    };
    const auto clearRequests = [this, &numbers] {
        for (const int number : numbers) {
            m_network.light(number).clearRequests();
        }
    };
    // Which lights were lit at the moment logind saw the inhibitor closed: the lights answer on this event loop, so
    // what they confirmed before the program let the lock go is in their state by then.
    QList<QList<bool>> litWhenReleased;
    QObject::connect(&logind, &FakeLogind::inhibitorClosed, &logind, [&](int) {
        litWhenReleased.append({isLit(m_network.light(7)), isLit(m_network.light(8))});
    });

    backgroundServices.startAllServices();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<LightDevice*> lights = manager.visibleDevices();
            return lights.size() == 2 && logindClient.holdsInhibitor() && everyLight(polled) &&
                   std::all_of(lights.cbegin(), lights.cend(), [](const LightDevice* device) {
                       return device->currentLightValues() != nullptr && device->currentLightValues()->lightIsOn();
                   });
        },
        connectTimeout));

    // Sleep: both lights confirm the switch-off before the lock goes; then nothing reaches them.
    logind.emitPrepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return litWhenReleased.size() == 1; }, connectTimeout));
    EXPECT_EQ(litWhenReleased.front(), (QList<bool>{false, false}));
    EXPECT_FALSE(manager.isStarted());
    clearRequests();
    QTest::qWait(static_cast<int>(std::chrono::milliseconds(quietTime).count()));
    EXPECT_TRUE(everyLight([](const SimulatedLight& simulated) { return simulated.requests().isEmpty(); }));

    // Wake: the services and the polling come back, and the lock is taken again.
    logind.emitPrepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return logindClient.holdsInhibitor() && everyLight(polled); }, connectTimeout));
    EXPECT_EQ(logind.inhibitors().size(), 2U);

    // Power-off: switched off before the lock goes too, and the services keep running.
    for (const int number : numbers) {
        light(m_network.light(number));
    }
    const auto programSeesLit = [&manager] {
        const QList<LightDevice*> lights = manager.visibleDevices();
        return std::all_of(lights.cbegin(), lights.cend(),
                           [](const LightDevice* device) { return device->currentLightValues()->lightIsOn(); });
    };
    ASSERT_TRUE(waitUntil(programSeesLit, connectTimeout));
    logind.emitPrepareForShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return litWhenReleased.size() == 2; }, connectTimeout));
    EXPECT_EQ(litWhenReleased.back(), (QList<bool>{false, false}));
    EXPECT_TRUE(manager.isStarted());

    // Without the setting, sleep leaves the lights as they are.
    logind.emitPrepareForShutdown(false);
    m_defaults.store().setValue(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), false);
    for (const int number : numbers) {
        light(m_network.light(number));
    }
    ASSERT_TRUE(waitUntil([&] { return programSeesLit() && logindClient.holdsInhibitor(); }, connectTimeout));
    clearRequests();
    logind.emitPrepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return litWhenReleased.size() == 3; }, connectTimeout));
    EXPECT_EQ(litWhenReleased.back(), (QList<bool>{true, true}));
    EXPECT_TRUE(everyLight([](const SimulatedLight& simulated) {
        return simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty();
    }));
}

TEST_F(EndToEndTest, OutsideProgramControlsLightsThroughTheLocalServer)
{
    addLights({
        {.number = 7, .product = QStringLiteral("Vantor")},
        {.number = 8, .product = QStringLiteral("Strano")},
    });
    LumidockProcess program;
    ASSERT_TRUE(program.start()) << program.errorString().toStdString();
    for (const int number : {7, 8}) {
        ASSERT_TRUE(initialisedBy(program, number));
    }
    const SimulatedLight& keyLight = m_network.light(7);

    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(REMOTE_CONTROL_CLIENT), QStringLiteral("1804"), keyLight.serialNumber()});
    QStringList lines;
    const auto waitForLine = [&](const QString& start) {
        return waitUntil(
            [&] {
                while (client.canReadLine()) {
                    lines.append(QString::fromUtf8(client.readLine()).trimmed());
                }
                return !lines.isEmpty() && lines.last().startsWith(start);
            },
            programTimeout);
    };
    ASSERT_TRUE(waitForLine(QStringLiteral("ready")))
        << lines.join(QLatin1Char('\n')).toStdString() << "\n"
        << client.readAllStandardError().toStdString() << "\nthe program wrote:\n"
        << program.output().toStdString();
    const QString serials =
        QStringList{keyLight.serialNumber(), m_network.light(8).serialNumber()}.join(QStringLiteral("\", \""));
    EXPECT_EQ(lines.at(0), QStringLiteral("devices [\"%1\"]").arg(serials));
    EXPECT_EQ(lines.at(1), QStringLiteral(R"(set {"id": "2", "jsonrpc": "2.0", "result": null})"));

    // The light received the change: 55 % and 4000 K, which is 250 mired.
    const auto put = std::find_if(keyLight.requests().cbegin(), keyLight.requests().cend(), [](const auto& request) {
        return request.method == "PUT" && request.path == QLatin1String("/velbrin/lights");
    });
    ASSERT_NE(put, keyLight.requests().cend());
    const std::optional<Json> body = JsonCoding::parse(put->body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->at("lights").at(0).at("brightness"), 55) << put->body.toStdString();
    EXPECT_EQ(body->at("lights").at(0).at("temperature"), 250) << put->body.toStdString();

    // On SIGTERM both sessions hear that the application closes, and then their sockets close.
    const std::optional<int> exitCode = program.terminate(terminationTimeout);
    ASSERT_TRUE(exitCode.has_value()) << program.errorString().toStdString();
    EXPECT_EQ(*exitCode, 0) << program.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return client.state() == QProcess::NotRunning; }, programTimeout));
    lines.append(QString::fromUtf8(client.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    const QString closing = QStringLiteral(R"(closed after {"jsonrpc": "2.0", "method": "applicationClosing"})");
    EXPECT_TRUE(lines.contains(QStringLiteral("first ") + closing)) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("second ") + closing)) << lines.join(QLatin1Char('\n')).toStdString();
}

// The flood below asks the avahi-daemon to resolve 500 services at once; sharing the machine's cores with other
// tests, the daemon can fall behind so far that every resolution times out and is tried again, so this suite runs
// alone (tests/e2e/CMakeLists.txt).
class HostileNetworkEndToEndTest : public EndToEndTest {};

// The program among hostile devices, with the desktop's open-file limit: a light that sends an endless body, and
// then 500 services that each answer with a serial number of their own. It stays up, keeps its good light, finds and
// initialises a light announced after the flood, asks the endless light only within its attempts, and its log stays
// bounded.
TEST_F(HostileNetworkEndToEndTest, ProgramStaysBoundedAmongHostileDevices)
{
    addLights({{.number = 5, .product = QStringLiteral("Vantor")}});
    HostileLight endless(HostileLight::Mode::EndlessBody);
    ASSERT_TRUE(endless.listen(LightNetwork::address(7)));
    HostileLight fresh(HostileLight::Mode::FreshSerial);
    ASSERT_TRUE(fresh.listen(LightNetwork::address(8)));
    LumidockProcess program;
    program.setOpenFileLimit(desktopOpenFileLimit);
    ASSERT_TRUE(program.start()) << program.errorString().toStdString();
    ASSERT_TRUE(waitUntil(
        [this] {
            return requestLines(m_network.light(5).requests()).mid(0, initialisationRequests.size()) ==
                   initialisationRequests;
        },
        programTimeout))
        << program.output().toStdString();

    const std::unique_ptr<ServiceFlood> endlessService =
        LightNetwork::flood(QStringLiteral("Endless"), 1, 7, endless.port());
    ASSERT_TRUE(waitUntil([&endless] { return endless.requestCount() > 0; }, programTimeout));
    const std::unique_ptr<ServiceFlood> flood = LightNetwork::flood(QStringLiteral("Flood"), 500, 8, fresh.port());
    ASSERT_TRUE(waitUntil([&flood] { return flood->isEstablished(); }, programTimeout));
    ASSERT_TRUE(waitUntil([&fresh] { return fresh.requestCount() > 100; }, programTimeout));
    // The 501st service: a flood must not fill the places real lights need.
    addLights({{.number = 6, .product = QStringLiteral("Halvo")}});
    EXPECT_TRUE(initialisedBy(program, 6, afterFloodTimeout));

    // Its memory, threads and CPU are measured by bench/endtoend/HostileNetworkBenchmark.cpp.
    QTest::qWait(static_cast<int>(std::chrono::milliseconds(hostileWatchTime).count()));
    ASSERT_TRUE(program.isRunning()) << program.output().toStdString();
    // The endless light was asked within its initialisation's attempts, never endlessly, and its last attempt is
    // given up: on a loaded machine that attempt may still be running when the watch ends.
    EXPECT_TRUE(waitUntil([&endless] { return endless.openConnectionCount() == 0; }, programTimeout));
    EXPECT_LE(endless.requestCount(), 7);

    const std::optional<int> exitCode = program.terminate(terminationTimeout);
    ASSERT_TRUE(exitCode.has_value()) << program.errorString().toStdString();
    EXPECT_EQ(*exitCode, 0);
    const QString log = program.logText();
    EXPECT_LT(QFileInfo(program.logFilePath()).size(), logLimit);
    EXPECT_TRUE(log.contains(QStringLiteral("Serial: %1, ").arg(m_network.light(5).serialNumber())));
    // The 500 services fit below the cap: none of them, and not the light after them, had to wait for a place.
    EXPECT_FALSE(log.contains(QStringLiteral("waits until others go")));
}

// A device that announces the TXT id of another light, just before that light, and answers with a serial number of
// its own: the light is known by the serial number it reports, so the program still contacts and lists the real one.
TEST_F(EndToEndTest, ProgramContactsALightWhoseIdAnotherDeviceClaims)
{
    LumidockProcess program;
    ASSERT_TRUE(program.start()) << program.errorString().toStdString();
    SimulatedLight claimer(*SimulatedProduct::named(QStringLiteral("Halvo")), QStringLiteral("HOST31"));
    ASSERT_TRUE(claimer.listen(LightNetwork::address(9), 0)) << claimer.errorString().toStdString();
    // The real light 10 announces the id "L10".
    ServiceFlood claim({.prefix = QStringLiteral("Claimer"),
                        .count = 1,
                        .hostName = LightNetwork::hostName(9),
                        .address = LightNetwork::address(9),
                        .port = claimer.port(),
                        .txt = [](int) {
                            return QList<QByteArray>{"dt=201", "md=Halvo", "id=L10"};
                        }});
    claim.publish();
    ASSERT_TRUE(waitUntil([&claim] { return claim.isEstablished(); }, announceTimeout));
    addLights({{.number = 10, .product = QStringLiteral("Halvo")}});

    EXPECT_TRUE(initialisedBy(program, 10));
    EXPECT_TRUE(waitUntil([&claimer] { return !claimer.requests().isEmpty(); }, programTimeout));
    const std::optional<int> exitCode = program.terminate(terminationTimeout);
    ASSERT_TRUE(exitCode.has_value()) << program.errorString().toStdString();
    const QString log = program.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Serial: %1, ").arg(m_network.light(10).serialNumber())))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Serial: HOST31, "))) << log.toStdString();
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
