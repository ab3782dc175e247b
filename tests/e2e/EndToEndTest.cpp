// Lights found, reached and lost as on a real network: simulated lights announce themselves through a private
// avahi-daemon in their own namespaces (tests/support/netns/with-private-avahi.sh), each with its own address
// 127.0.0.N and host name "lightN.local", and the device manager, then the real program, find them, resolve them,
// ping them and initialise them over HTTP.

#include "app/AppDelegate.h"
#include "devices/light/DeviceServices.h"
#include "devices/manager/DeviceManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/devices/manager/RecordingClient.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/netns/LightNetwork.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

constexpr auto announceTimeout = 5s;
// Discovery, resolution, the first echo reply and three HTTP requests per light, on a busy two-core machine.
constexpr auto connectTimeout = 15s;
constexpr auto programTimeout = 20s;
constexpr auto terminationTimeout = 5s;

// A light answers echo requests within this time; the third request in a row without a reply makes it unreachable.
constexpr double pingTimeout = 0.4;
constexpr int pingThreshold = 3;
// From the last echo reply until the light counts as unreachable: the threshold's requests go out every two
// timeouts and the last one times out, with room for a slow machine.
constexpr auto unreachableTimeout = 8s;

// A cached record that changes within a second of its last announcement stays beside its successor for a while
// (RFC 6762, 10.2), as no real light changes its record that fast: between two changes of one record the test lets
// this time pass.
constexpr auto recordSettleTime = 3s;

// Halvo lights announced as "_hap._tcp" services on another port: their HTTP API is on port 9123 whatever the
// announced port.
constexpr quint16 hapApiPort = 9123;

const QStringList initialisationRequests = {
    QStringLiteral("GET /velbrin/accessory-info"),
    QStringLiteral("GET /velbrin/lights/settings"),
    QStringLiteral("GET /velbrin/lights"),
};

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

// Runs the event loop until the time has passed since the moment.
void settleSince(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(since + duration - std::chrono::steady_clock::now());
    if (left.count() > 0) {
        QTest::qWait(static_cast<int>(left.count()));
    }
}

QStringList requestLines(const SimulatedLight& light)
{
    QStringList lines;
    for (const RecordedRequest& request : light.requests()) {
        lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    }
    return lines;
}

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

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            GTEST_SKIP() << "needs a private avahi-daemon: run as root through "
                            "tests/support/netns/with-private-avahi.sh (CTest: test_end_to_end_private_daemon)";
        }
        AppDelegate::registerDefaultPreferences(m_defaults.store());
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

    // The light's initialisation chain reached the simulated light in order, with the light's host name.
    void expectInitialisedOverHttp(int number) const
    {
        SCOPED_TRACE(number);
        const SimulatedLight& light = m_network.light(number);
        EXPECT_EQ(requestLines(light).mid(0, initialisationRequests.size()), initialisationRequests);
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

    LightNetwork m_network;
    TestDefaultsStore m_defaults;
};

TEST_F(EndToEndTest, ManagerFindsInitialisesFollowsAndLosesLights)
{
    addLights({
        {.number = 2, .product = QStringLiteral("Vantor")},
        {.number = 3, .product = QStringLiteral("Strano")},
        {.number = 4,
         .product = QStringLiteral("Halvo"),
         .serviceType = QStringLiteral("_hap._tcp"),
         .listenPort = hapApiPort,
         .announcedPort = 5004},
    });
    const auto announced = std::chrono::steady_clock::now();
    LogCapture capture;
    RecordingClient client;
    // The program's own services: the daemon and the lights keep real time.
    SystemClock systemClock;
    NotificationCenter notificationCenter;
    DeviceServices services{systemClock, notificationCenter, m_defaults.preferences()};
    DeviceManager manager(services);
    manager.addClient(client);
    manager.start();

    // Found, resolved, pinged, initialised over HTTP and listed.
    ASSERT_TRUE(waitFor(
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
        EXPECT_EQ(capture.count(
                      QStringLiteral("ping to %1 succeded, will set device to reachable").arg(device->description())),
                  1);
        EXPECT_EQ(announcements(client, device), QStringList{QStringLiteral("deviceDidConnect")});
        EXPECT_EQ(device->bonjourService()->hostName(), LightNetwork::hostName(number));
        expectInitialisedOverHttp(number);
    }
    EXPECT_EQ(manager.visibleDevices().size(), 3);
    EXPECT_EQ(listed(manager, 4)->baseURL(), QStringLiteral("http://light4.local:%1").arg(hapApiPort));

    // A changed TXT record is followed without losing the light.
    QPointer<LightDevice> light2 = listed(manager, 2);
    const QList<QByteArray> txt2 = LightNetwork::txtFor(*SimulatedProduct::named(QStringLiteral("Vantor")), 2);
    settleSince(announced, recordSettleTime);
    m_network.announcement(2).setTxt({txt2[0], txt2[1], "id=L2-changed"});
    auto changed = std::chrono::steady_clock::now();
    const QString update = QStringLiteral("netService(_:didUpdateTXTRecord:) %1").arg(LightNetwork::serviceName(2));
    const auto updatedLine = [&capture, &update](const QString& text) {
        const auto lines = capture.lines();
        return std::any_of(lines.cbegin(), lines.cend(), [&update, &text](const LogCapture::Line& line) {
            return line.message.startsWith(update) && line.message.contains(text);
        });
    };
    ASSERT_TRUE(waitFor([&] { return updatedLine(QStringLiteral("\"id=L2-changed\"")); }, connectTimeout));
    EXPECT_EQ(listed(manager, 2), light2.data());
    EXPECT_EQ(manager.foundDevice(serviceKey(2)), light2.data());
    EXPECT_EQ(announcements(client, light2), QStringList{QStringLiteral("deviceDidConnect")});

    // An emptied record takes the light away; its next record brings a new light object for it.
    client.clear();
    settleSince(changed, recordSettleTime);
    m_network.announcement(2).setTxt({});
    changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return listed(manager, 2) == nullptr; }, connectTimeout));
    EXPECT_EQ(manager.foundDevice(serviceKey(2)), nullptr);
    EXPECT_EQ(announcements(client), QStringList{QStringLiteral("deviceDidDisconnect")});
    client.clear();
    m_network.light(2).clearRequests();
    settleSince(changed, recordSettleTime);
    m_network.announcement(2).setTxt(txt2);
    ASSERT_TRUE(
        waitFor([&] { return listed(manager, 2) != nullptr && !listed(manager, 2)->initializing(); }, connectTimeout));
    EXPECT_EQ(announcements(client, listed(manager, 2)), QStringList{QStringLiteral("deviceDidConnect")});
    expectInitialisedOverHttp(2);

    // A withdrawn announcement removes its light, and only that one.
    client.clear();
    const LightDevice* light3 = listed(manager, 3);
    m_network.announcement(3).withdraw();
    ASSERT_TRUE(waitFor([&] { return listed(manager, 3) == nullptr; }, connectTimeout));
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
    ASSERT_TRUE(waitFor([&light4] { return !light4->reachable(); }, unreachableTimeout));
    EXPECT_EQ(announcements(client, light4), QStringList{QStringLiteral("deviceDidDisconnect")});
    EXPECT_TRUE(manager.devices().contains(light4.data()));
    EXPECT_FALSE(manager.visibleDevices().contains(light4.data()));
    EXPECT_EQ(echoTimeoutsUntilUnreachable(capture.lines(), beforeSilence, *light4, LightNetwork::address(4)),
              pingThreshold);

    m_network.light(4).clearRequests();
    ASSERT_TRUE(m_network.setAnswersEcho(4, true)) << m_network.errorString().toStdString();
    ASSERT_TRUE(waitFor([&light4] { return light4->reachable() && !light4->initializing(); }, connectTimeout));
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
        {.number = 6,
         .product = QStringLiteral("Halvo"),
         .serviceType = QStringLiteral("_hap._tcp"),
         .listenPort = hapApiPort,
         .announcedPort = 5006},
    });
    LumidockProcess program;
    ASSERT_TRUE(program.start()) << program.errorString().toStdString();

    for (const int number : {5, 6}) {
        ASSERT_TRUE(waitFor(
            [this, number] {
                return requestLines(m_network.light(number)).mid(0, initialisationRequests.size()) ==
                       initialisationRequests;
            },
            programTimeout))
            << "light " << number << " was not initialised; the program wrote:\n"
            << program.output().toStdString();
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
        EXPECT_TRUE(log.contains(QStringLiteral("Serial      : %1\n").arg(m_network.light(number).serialNumber())));
        EXPECT_TRUE(log.contains(QStringLiteral("Path        : 127.0.0.%1\n").arg(number)));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Connection  : HTTP\n")));
    // Ended through its termination path: discovery stopped, every line written.
    const qsizetype terminating = log.indexOf(QStringLiteral("applicationWillTerminate(_:)"));
    ASSERT_GE(terminating, 0) << log.toStdString();
    EXPECT_GT(log.indexOf(QStringLiteral("will stop device manager"), terminating), terminating);
}

} // namespace
