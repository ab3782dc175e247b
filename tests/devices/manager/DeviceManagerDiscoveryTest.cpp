#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/dnssd/BonjourBrowser.h"
#include "devices/http/HTTPDeviceConnection.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/pinger/SocketAddress.h"
#include "tests/devices/manager/NotificationRecorder.h"
#include "tests/support/LogCapture.h"

#include <QPointer>

#include <algorithm>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The manager's two DNS-SD browsers: started and stopped with the manager, and the way by which found lights reach
// its registry. The browsers search through fake DNS-SD layers, so the test plays the daemon's reports.

const QStringList browserTypes = {QStringLiteral("_hap._tcp."), QStringLiteral("_vlb._tcp.")};

// Where in the log the first line holding the text is; -1 when none does.
qsizetype firstLineWith(const LogCapture& capture, const QString& text)
{
    const auto lines = capture.lines();
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&text](const auto& l) { return l.message.contains(text); });
    return line != lines.end() ? line - lines.begin() : -1;
}

class DeviceManagerDiscoveryTest : public DeviceManagerFixture {
protected:
    FakeServiceDiscovery& vlbDiscovery() { return *m_rig.discoveries().at(1); }
};

TEST_F(DeviceManagerDiscoveryTest, StartAndStopRunBothBrowsersAfterAndBeforeTheUpdateTick)
{
    const QList<BonjourBrowser*> browsers = m_rig.manager().bonjourBrowsers();
    ASSERT_EQ(browsers.size(), 2);
    ASSERT_EQ(m_rig.discoveries().size(), 2);
    for (qsizetype i = 0; i < browsers.size(); ++i) {
        EXPECT_EQ(browsers[i]->serviceType(), browserTypes[i]);
        EXPECT_TRUE(browsers[i]->domain().isEmpty()) << "the default domain";
        EXPECT_EQ(browsers[i]->delegate(), nullptr) << "no delegate before the first start";
        EXPECT_FALSE(browsers[i]->isStarted());
    }

    LogCapture capture;
    m_rig.manager().start();
    m_rig.manager().start();
    for (qsizetype i = 0; i < browsers.size(); ++i) {
        SCOPED_TRACE(browserTypes[i].toStdString());
        EXPECT_EQ(browsers[i]->delegate(), &m_rig.manager());
        EXPECT_TRUE(browsers[i]->isStarted());
        EXPECT_EQ(m_rig.discoveries()[i]->calls, QStringList{QStringLiteral("search ") + browserTypes[i]})
            << "one search, however often start() runs";
    }

    m_rig.manager().stop();
    m_rig.manager().stop();
    EXPECT_FALSE(m_rig.manager().isStarted());
    for (qsizetype i = 0; i < browsers.size(); ++i) {
        SCOPED_TRACE(browserTypes[i].toStdString());
        EXPECT_FALSE(browsers[i]->isStarted());
        EXPECT_EQ(m_rig.discoveries()[i]->count(QStringLiteral("stopSearch")), 1);
    }
    EXPECT_EQ(capture.count(QStringLiteral("netServiceBrowserDidStopSearch(_:)")), 2);
    EXPECT_LT(firstLineWith(capture, QStringLiteral("will stop device manager")),
              firstLineWith(capture, QStringLiteral("netServiceBrowserDidStopSearch(_:)")));

    m_rig.manager().start();
    for (qsizetype i = 0; i < browsers.size(); ++i) {
        EXPECT_TRUE(browsers[i]->isStarted());
        EXPECT_EQ(m_rig.discoveries()[i]->count(QStringLiteral("search ") + browserTypes[i]), 2);
    }
}

TEST_F(DeviceManagerDiscoveryTest, AServiceFoundByTheBrowserReachesTheRegistryAndLeavesItWhenRemoved)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-201"));
    NetService service = LightRig::serviceFor(simulated, QStringLiteral("Halvo"));
    // Length-prefixed strings, as on the wire.
    service.setTxtRecordData(QByteArray("\x06"
                                        "dt=201"
                                        "\x08"
                                        "md=Halvo"
                                        "\x09"
                                        "id=SN-201"));
    BonjourBrowser& browser = m_rig.vlbBrowser();
    NotificationRecorder recorder{m_rig.services().notificationCenter};
    m_rig.manager().start();

    emit vlbDiscovery().serviceFound(service, false);
    emit vlbDiscovery().resolved(service);
    const QPointer<LightDevice> light = m_rig.manager().foundDevice(service);
    ASSERT_NE(light, nullptr) << "the product table made a light for the offered service";
    EXPECT_EQ(light->typeName(), QStringLiteral("Halvo"));
    EXPECT_EQ(browser.resolvedServices(), QList<NetService>{service}) << "the manager accepted it";

    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([this, &light] { return m_rig.manager().devices() == QList<LightDevice*>{light}; }));

    // A light that stops answering while its service is still announced is only logged, once per browser that
    // holds the service.
    {
        LogCapture capture;
        light->setReachable(false);
        EXPECT_EQ(capture.count(QStringLiteral("Resolved service Halvo not reachable")), 1);
    }

    // The light survives a stop of the manager: only the browsers forget the service, and its pinger stops.
    ASSERT_TRUE(m_rig.echoNetwork().pinging());
    m_rig.manager().stop();
    EXPECT_FALSE(m_rig.echoNetwork().pinging());
    EXPECT_TRUE(browser.resolvedServices().isEmpty());
    EXPECT_EQ(m_rig.manager().foundDevice(service), light);
    EXPECT_EQ(m_rig.manager().devices(), QList<LightDevice*>{light});

    // The next start pings it again with a fresh client; the light is found anew, then withdrawn.
    const int clientsMade = m_rig.echoNetwork().clientsMade;
    m_rig.manager().start();
    EXPECT_TRUE(m_rig.echoNetwork().pinging());
    EXPECT_EQ(m_rig.echoNetwork().clientsMade, clientsMade + 1);
    emit vlbDiscovery().serviceFound(service, false);
    emit vlbDiscovery().resolved(service);
    const QPointer<LightDevice> again = m_rig.manager().foundDevice(service);
    ASSERT_NE(again, nullptr);
    again->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([this, &again] { return m_rig.manager().devices() == QList<LightDevice*>{again}; }))
        << "the new object of the light takes the place of the unreachable old one";

    recorder.clear();
    emit vlbDiscovery().serviceRemoved(service, false);
    m_rig.settle(BonjourBrowser::removalDelay);
    EXPECT_EQ(m_rig.manager().foundDevice(service), nullptr);
    EXPECT_TRUE(m_rig.manager().devices().isEmpty());
    EXPECT_TRUE(browser.resolvedServices().isEmpty());
    EXPECT_EQ(recorder.postsNamed(DeviceNotifications::deviceDidDisconnect).size(), 1);
}

// A light of both families that comes back within the wait on a new IPv4 lease may resolve to its IPv6 address: the
// same host, so no move, and its light stays; but it is to be reached at the address that answers, not at the old
// lease's, where nothing does any more.
TEST_F(DeviceManagerDiscoveryTest, AReturnResolvedToTheOtherFamilyHandsTheLightTheAddressThatAnswers)
{
    SimulatedLight& simulated =
        m_rig.simulate(QStringLiteral("Halvo"), QStringLiteral("SN-201"), QStringLiteral("::1"));
    NetService service = LightRig::serviceFor(simulated, QStringLiteral("Halvo"));
    service.setHostName(QStringLiteral("halvo-201.local"));
    service.setTxtRecordData(LightRig::txtRecord(
        {{QStringLiteral("dt"), QStringLiteral("201")}, {QStringLiteral("id"), QStringLiteral("SN-201")}}));
    NetService oldLease = service;
    oldLease.setAddresses({QHostAddress(QStringLiteral("127.0.0.254"))});
    m_rig.manager().start();
    emit vlbDiscovery().serviceFound(oldLease, false);
    emit vlbDiscovery().resolved(oldLease);
    const QPointer<LightDevice> light = m_rig.manager().foundDevice(service);
    ASSERT_NE(light, nullptr);
    // Its first requests go to the old lease and fail.
    light->setReachable(true);
    ASSERT_TRUE(m_rig.advanceUntil([&light] {
        return light->httpConnection() != nullptr && light->httpConnection()->outstandingRequestCount() == 0;
    }));
    EXPECT_TRUE(light->initializing());

    emit vlbDiscovery().serviceRemoved(oldLease, false);
    emit vlbDiscovery().serviceFound(service, false);
    ASSERT_EQ(vlbDiscovery().count(QStringLiteral("resolve Halvo 15000")), 2) << "a return is resolved once more";
    const int clientsMade = m_rig.echoNetwork().clientsMade;
    emit vlbDiscovery().resolved(service);

    EXPECT_EQ(m_rig.manager().foundDevice(service), light) << "the same host: no move";
    EXPECT_EQ(light->ipAddress(), QStringLiteral("::1"));
    ASSERT_NE(light->pinger(), nullptr);
    EXPECT_EQ(light->pinger()->hostAddress(), SocketAddress::fromHostAddress(QHostAddress(QStringLiteral("::1"))));
    EXPECT_EQ(m_rig.echoNetwork().clientsMade, clientsMade + 1) << "the pinger went on pinging the old lease";
    EXPECT_TRUE(m_rig.echoNetwork().pinging());
    ASSERT_TRUE(m_rig.advanceUntil([this, &light] { return m_rig.manager().devices() == QList<LightDevice*>{light}; }))
        << "the light was not reached at its new address";
    EXPECT_EQ(m_rig.vlbBrowser().resolvedServices().size(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
