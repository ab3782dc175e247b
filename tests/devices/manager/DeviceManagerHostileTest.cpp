#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/http/HTTPDeviceConnection.h"
#include "devices/manager/DeviceManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/lightsim/HostileLight.h"

#include <QPointer>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Devices on the network that announce themselves as lights and then misbehave, next to one good light, against the
// real manager and light objects: the good light is listed, the hostile one fails cleanly, within bounds of time,
// requests and log.

class DeviceManagerHostileTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_good = &m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-GOOD"));
        m_goodService = announced(QStringLiteral("Good"), m_good->address(), m_good->port(), QStringLiteral("SN-GOOD"));
    }

    static NetService announced(const QString& name, const QHostAddress& address, quint16 port, const QString& id);

    bool goodLightListed()
    {
        const QList<LightDevice*> listed = m_rig.manager().devices();
        return listed.size() == 1 && listed.first() == m_rig.manager().foundDevice(m_goodService) &&
               !listed.first()->initializing();
    }

    SimulatedLight* m_good = nullptr;
    NetService m_goodService{QString(), QString()};
};

NetService DeviceManagerHostileTest::announced(const QString& name, const QHostAddress& address, quint16 port,
                                               const QString& id)
{
    NetService service(name, QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
    service.setHostName(address.toString());
    service.setPort(port);
    service.setAddresses({address});
    service.setTxtRecordData(LightRig::txtRecord({{QStringLiteral("dt"), QStringLiteral("201")},
                                                  {QStringLiteral("md"), QStringLiteral("Halvo")},
                                                  {QStringLiteral("id"), id}}));
    return service;
}

struct HostileCase {
    const char* label;
    HostileLight::Mode mode;
};

class DeviceManagerHostileReplyTest : public DeviceManagerHostileTest,
                                      public testing::WithParamInterface<HostileCase> {};

// The hostile light's initialisation fails at each attempt as a transport error, retried only with the pause between
// attempts and for the limited number of them; the good light is initialised meanwhile, and the log stays small.
TEST_P(DeviceManagerHostileReplyTest, HostileLightFailsCleanlyWhileTheGoodOneIsListed)
{
    HostileLight hostile(GetParam().mode);
    hostile.setRedirectTarget(QUrl(m_good->baseUrl().toString() + QStringLiteral("/velbrin/accessory-info")));
    hostile.setInflatedSize(HTTPDeviceConnection::maximumReplySize * 8);
    // Nested far deeper than the decoder follows, and never closed.
    hostile.setBody(QByteArray(100000, '['));
    ASSERT_TRUE(hostile.listen(QHostAddress(QStringLiteral("127.0.0.5"))));
    LogCapture capture;

    const QPointer<LightDevice> bad = LightRig::addLight(
        m_rig.manager(), announced(QStringLiteral("Hostile"), QHostAddress(QStringLiteral("127.0.0.5")), hostile.port(),
                                   QStringLiteral("SN-BAD")));
    LightRig::addLight(m_rig.manager(), m_goodService);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return goodLightListed(); }));
    ASSERT_TRUE(m_rig.advanceUntil([&bad] { return !bad->initializing(); }, 60s)) << "the attempts did not end";

    EXPECT_FALSE(m_rig.manager().devices().contains(bad.data()));
    // Five attempts that fail at their first step, then the chain's last steps once each.
    EXPECT_LE(hostile.requestCount(), 7);
    EXPECT_GE(hostile.requestCount(), 2) << "a failed attempt is tried again";
    // The good light never hears the hostile light's requests.
    EXPECT_TRUE(m_good->requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).size() <= 2);
    EXPECT_TRUE(m_rig.advanceUntil([&hostile] { return hostile.openConnectionCount() == 0; }, 5s));
    EXPECT_LT(capture.lines().size(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceManagerHostileReplyTest,
                         testing::Values(HostileCase{"endlessBody", HostileLight::Mode::EndlessBody},
                                         HostileCase{"redirect", HostileLight::Mode::Redirect},
                                         HostileCase{"headerFlood", HostileLight::Mode::HeaderFlood},
                                         HostileCase{"inflatingBody", HostileLight::Mode::InflatingBody},
                                         HostileCase{"deepJson", HostileLight::Mode::FixedBody}),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

// A device that answers with the listed light's serial number is logged and left out; it does not take the listed
// light's place, and once the real light's service goes, nothing stays listed as a ghost of it.
TEST_F(DeviceManagerHostileTest, ImpostorOfAListedSerialNumberIsLeftOut)
{
    const QPointer<LightDevice> good = LightRig::addLight(m_rig.manager(), m_goodService);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return goodLightListed(); }));

    SimulatedLight& impostor =
        m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-GOOD"), QStringLiteral("127.0.0.6"));
    LogCapture capture;
    const QPointer<LightDevice> claimed =
        LightRig::addLight(m_rig.manager(), announced(QStringLiteral("Impostor"), impostor.address(), impostor.port(),
                                                      QStringLiteral("SN-GOOD")));
    ASSERT_TRUE(m_rig.advanceUntil([&claimed] { return !claimed->initializing(); }));
    m_rig.settle(10s);

    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{good.data()});
    EXPECT_EQ(m_rig.manager().foundDevice(m_goodService), good.data());
    EXPECT_EQ(capture.count(QStringLiteral("which keeps its place")), 1) << "the TXT id claim";
    EXPECT_EQ(capture.count(QStringLiteral("of the reachable light")), 1) << "the serial number claim";
    EXPECT_LE(impostor.requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).size(), 1)
        << "an initialised impostor is not asked again and again";

    m_rig.manager().bonjourBrowserDidRemoveService(m_rig.vlbBrowser(), m_goodService);
    EXPECT_FALSE(m_rig.manager().devices().contains(good.data()));
}

// A light found after a device that claimed its serial number first is still initialised.
TEST_F(DeviceManagerHostileTest, LightAnnouncedAfterAnImpostorOfItsSerialNumberIsInitialised)
{
    SimulatedLight& impostor =
        m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-GOOD"), QStringLiteral("127.0.0.6"));
    const NetService impostorService =
        announced(QStringLiteral("Impostor"), impostor.address(), impostor.port(), QStringLiteral("SN-GOOD"));
    const QPointer<LightDevice> claimed = LightRig::addLight(m_rig.manager(), impostorService);
    ASSERT_TRUE(m_rig.advanceUntil(
        [this, &claimed] { return m_rig.manager().devices() == QList<LightDevice*>{claimed.data()}; }));

    const QPointer<LightDevice> good = LightRig::addLight(m_rig.manager(), m_goodService);
    ASSERT_TRUE(m_rig.advanceUntil([&good] { return !good->initializing(); }));
    EXPECT_FALSE(m_good->requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).isEmpty());

    // The listed light answers, so it keeps its place; once its service goes, the waiting light is listed.
    m_rig.manager().bonjourBrowserDidRemoveService(m_rig.vlbBrowser(), impostorService);
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{good.data()});
}

// A light is known by the serial number it reports, not by the TXT id its service claims. A device that claims the id
// of a light still initialising sets that light aside; once it reports another serial number its claim is void, and
// the light's service is resolved and initialised again.
TEST_F(DeviceManagerHostileTest, AVoidIdClaimGivesBackTheLightItSetAside)
{
    BonjourBrowser& browser = m_rig.vlbBrowser();
    browser.setDelegate(&m_rig.manager());
    browser.start();
    FakeServiceDiscovery& discovery = *m_rig.discoveries().at(1);
    const auto announce = [&discovery](const NetService& service) {
        emit discovery.serviceFound(NetService(service.name(), service.type(), service.domain()), false);
        emit discovery.resolved(service);
    };
    SimulatedLight& claimer =
        m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("HOST31"), QStringLiteral("127.0.0.6"));
    const NetService claim =
        announced(QStringLiteral("Claimer"), claimer.address(), claimer.port(), QStringLiteral("SN-GOOD"));
    LogCapture capture;

    announce(m_goodService);
    ASSERT_NE(m_rig.manager().foundDevice(m_goodService), nullptr);
    announce(claim);
    EXPECT_EQ(m_rig.manager().foundDevice(m_goodService), nullptr) << "a light still initialising is set aside";
    LightDevice* const claimed = m_rig.manager().foundDevice(claim);
    ASSERT_NE(claimed, nullptr);
    claimed->setReachable(true);
    ASSERT_TRUE(
        m_rig.advanceUntil([this, claimed] { return m_rig.manager().devices() == QList<LightDevice*>{claimed}; }));

    EXPECT_EQ(discovery.count(QStringLiteral("resolve Good 15000")), 2) << "the real light was not taken up again";
    EXPECT_EQ(capture.count(QStringLiteral("Claimer reports the serial number HOST31, not its id SN-GOOD")), 1);
    announce(m_goodService);
    LightDevice* const good = m_rig.manager().foundDevice(m_goodService);
    ASSERT_NE(good, nullptr);
    good->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return m_rig.manager().devices().size() == 2; }));
    EXPECT_TRUE(m_rig.manager().devices().contains(good));
    EXPECT_FALSE(m_good->requestsTo("GET", QStringLiteral("/velbrin/accessory-info")).isEmpty());
}

// What the browser asks before it gives a service's place to one that waits: a light it does not have (set aside),
// one that does not answer, or one whose initialisation ended without a place in the list has given up.
TEST_F(DeviceManagerHostileTest, LightsThatFailedOrStoppedAnsweringHaveGivenUp)
{
    SimulatedLight& impostor =
        m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-GOOD"), QStringLiteral("127.0.0.6"));
    const NetService impostorService =
        announced(QStringLiteral("Impostor"), impostor.address(), impostor.port(), QStringLiteral("SN-OTHER"));
    const NetService silentService =
        announced(QStringLiteral("Silent"), QHostAddress(QStringLiteral("127.0.0.7")), 9, QStringLiteral("SN-SILENT"));
    LightDevice* good = LightRig::addLight(m_rig.manager(), m_goodService);
    ASSERT_TRUE(m_rig.advanceUntil([this] { return goodLightListed(); }));
    LightDevice* waiting = LightRig::addLight(m_rig.manager(), impostorService);
    ASSERT_TRUE(m_rig.advanceUntil([waiting] { return !waiting->initializing(); }));
    ASSERT_TRUE(m_rig.manager().bonjourBrowserDidAddService(m_rig.vlbBrowser(), silentService));

    const auto givenUp = [this](const NetService& service) {
        return m_rig.manager().bonjourBrowserHasGivenUpService(m_rig.vlbBrowser(), service);
    };
    EXPECT_FALSE(givenUp(m_goodService));
    EXPECT_TRUE(givenUp(impostorService)) << "initialised without a place: its serial number is listed";
    EXPECT_TRUE(givenUp(silentService)) << "never answered";
    EXPECT_TRUE(givenUp(announced(QStringLiteral("Unknown"), QHostAddress(QStringLiteral("127.0.0.8")), 9,
                                  QStringLiteral("SN-UNKNOWN"))));
    good->setReachable(false);
    EXPECT_TRUE(givenUp(m_goodService)) << "stopped answering";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
