#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/pinger/SocketAddress.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinting.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <netdb.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// The logged messages that match the pattern whole.
QStringList matching(const LogCapture& capture, const QString& pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    QStringList found;
    for (const LogCapture::Line& line : capture.lines()) {
        if (expression.match(line.message).hasMatch()) {
            found.append(line.message);
        }
    }
    return found;
}

// Lights whose pingers see a scripted network: a second of the pinger's passes in 10 ms, a request times out after
// one of them and the third timeout in a row makes the light unreachable.
class LightReachabilityTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        m_rig.setDefault(QStringLiteral("pingTimeout"), 1.0);
        m_rig.setDefault(QStringLiteral("pingTimeoutInARowThreshold"), 3);
        m_rig.echoNetwork().silent = false;
    }

    // A light of a simulated light, with what becomes of its reachable flag.
    std::unique_ptr<TestLight> makeWatchedLight(const QString& name)
    {
        auto light = m_rig.makeLight(m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN-") + name), name);
        QObject::connect(light.get(), &LightDevice::reachableChanged, light.get(),
                         [this, raw = light.get()] { m_reachability.append(raw->reachable()); });
        return light;
    }

    QList<bool> m_reachability;
};

TEST_F(LightReachabilityTest, FirstEchoReplyMakesTheLightReachableAndInitialisesIt)
{
    LogCapture capture;
    auto light = makeWatchedLight(QStringLiteral("Desk"));
    ASSERT_NE(light->pinger(), nullptr);
    EXPECT_FALSE(light->reachable());

    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->initializing(); })) << "the light did not initialise";
    EXPECT_TRUE(light->reachable());
    ASSERT_NE(light->currentAccessoryInfo(), nullptr);
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceInitialized")), 1);
    // Further replies change nothing.
    m_rig.settle(10s);
    EXPECT_EQ(m_reachability, QList<bool>{true});
    // The first answer is no line of its own: the light's listing or its failed initialisation follows at once, and
    // a stream of lights that each come for a second must cost few lines each.
    EXPECT_TRUE(matching(capture, QStringLiteral(".* succeded, will set device to reachable")).empty());
}

TEST_F(LightReachabilityTest, LightThatStopsAnsweringBecomesUnreachableAfterTheThresholdAndComesBack)
{
    auto light = makeWatchedLight(QStringLiteral("Desk"));
    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->reachable() && !light->initializing(); }));
    m_rig.management().clear();

    LogCapture capture;
    m_rig.echoNetwork().answering = false;
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->reachable(); })) << "the silent light stayed reachable";
    EXPECT_EQ(light->pinger()->pingTimeoutInARow(), 3);
    EXPECT_EQ(matching(capture, QStringLiteral(".* pingerTimedOut - ping to <TestLight: 0x[0-9a-f]+> Desk #\\d+ timed "
                                               "out too often \\(3\\)"))
                  .size(),
              1);
    // The manager knew the light, so it hears that it went away.
    ASSERT_EQ(m_rig.management().names(), QStringList{QStringLiteral("deviceReachabilityDidChange")});
    EXPECT_FALSE(m_rig.management().reports().constFirst().reachable);
    // Further timeouts of the still silent light report nothing more.
    m_rig.settle(10s);
    EXPECT_EQ(m_reachability, (QList<bool>{true, false}));

    m_rig.echoNetwork().answering = true;
    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->reachable() && !light->initializing(); }))
        << "the light stayed away";
    EXPECT_EQ(m_reachability, (QList<bool>{true, false, true}));
    // Its return is logged, as its loss was.
    EXPECT_EQ(matching(capture, QStringLiteral("LightDeviceReachability\\.cpp:\\d+ pingerDidReceiveResponse - ping to "
                                               "<TestLight: 0x[0-9a-f]+> Desk succeded, will set device to reachable"))
                  .size(),
              1);
    // Its return is told by its first accessory info of the new chain.
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceReachabilityDidChange")), 1);
    EXPECT_EQ(m_rig.management().count(QStringLiteral("deviceInitialized")), 1);
}

// A light renamed while it is pinged is named by its new name in every line about it from then on: its pinger's, its
// own, its initialisation's.
TEST_F(LightReachabilityTest, AfterARenameItsLinesNameTheLightByItsNewName)
{
    auto light = makeWatchedLight(QStringLiteral("Desk"));
    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->reachable() && !light->initializing(); }));
    light->setName(QStringLiteral("Reading Lamp"));

    LogCapture capture;
    m_rig.echoNetwork().answering = false;
    ASSERT_TRUE(m_rig.advanceUntil([&] { return !light->reachable(); })) << "the silent light stayed reachable";
    light->identify();
    m_rig.settle(1s);
    EXPECT_FALSE(matching(capture, QStringLiteral(".* - ping to Reading Lamp( \\([0-9.]+\\))? #\\d+ timed out time=.*"))
                     .empty());
    EXPECT_EQ(matching(capture, QStringLiteral(".* pingerTimedOut - ping to <TestLight: 0x[0-9a-f]+> Reading Lamp "
                                               "#\\d+ timed out too often \\(3\\)"))
                  .size(),
              1);
    EXPECT_EQ(matching(capture, QStringLiteral(".* - identify Reading Lamp")).size(), 1);
    // Its serial number, which holds the old name here, aside.
    EXPECT_EQ(matching(capture, QStringLiteral(".*(?<!SN-)Desk.*")), QStringList());
}

TEST_F(LightReachabilityTest, FailedEchoClientMakesTheLightUnreachableUntilTheRestartedPingerHearsIt)
{
    auto light = makeWatchedLight(QStringLiteral("Desk"));
    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->reachable() && !light->initializing(); }));
    ASSERT_NE(m_rig.echoNetwork().current, nullptr);

    LogCapture capture;
    emit m_rig.echoNetwork().current->didFail(
        {EchoClientError::Domain::hostLookup, EAI_NONAME, QStringLiteral("Host not found"), {}});
    EXPECT_FALSE(light->reachable());
    const QString expected = QStringLiteral("pingerDidReceiveError - ping to %1 failed: %2")
                                 .arg(light->description(), QString::fromLocal8Bit(gai_strerror(EAI_NONAME)));
    EXPECT_EQ(capture.count(expected), 1);

    ASSERT_TRUE(m_rig.advanceUntil([&] { return light->reachable(); })) << "the pinger did not start again";
    EXPECT_EQ(m_reachability, (QList<bool>{true, false, true}));
}

TEST_F(LightReachabilityTest, PingerFollowsTheServiceItWasMadeFor)
{
    SimulatedLight& simulated =
        m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN-1"), QStringLiteral("127.0.0.7"));
    auto light = m_rig.makeLight(simulated, QStringLiteral("Shelf"));
    ASSERT_NE(light->pinger(), nullptr);
    EXPECT_EQ(light->pinger()->deviceName(), QStringLiteral("Shelf"));
    EXPECT_EQ(light->pinger()->hostName(), QStringLiteral("127.0.0.7"));
    EXPECT_EQ(light->pinger()->hostAddress(),
              SocketAddress::fromHostAddress(QHostAddress(QStringLiteral("127.0.0.7"))));
    EXPECT_EQ(light->pinger()->displayName(), QStringLiteral("Shelf (127.0.0.7)"));

    // An unresolved service gets a pinger that never starts: nothing is pinged and the light stays unreachable.
    const int made = m_rig.echoNetwork().clientsMade;
    TestLight unresolved(m_rig.management(), NetService(QStringLiteral("Bare"), QStringLiteral("_vlb._tcp.")));
    ASSERT_NE(unresolved.pinger(), nullptr);
    EXPECT_EQ(unresolved.pinger()->hostAddress(), std::nullopt);
    m_rig.settle(5s);
    EXPECT_EQ(m_rig.echoNetwork().clientsMade, made);
    EXPECT_FALSE(unresolved.reachable());

    // A light without a service (attached by USB) has no pinger.
    TestLight attached(m_rig.management(), std::nullopt);
    EXPECT_EQ(attached.pinger(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
