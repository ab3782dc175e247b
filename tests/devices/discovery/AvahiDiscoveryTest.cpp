#include "devices/dnssd/AvahiConnection.h"
#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowser.h"
#include "platform/SystemClock.h"
#include "tests/devices/discovery/RecordingBrowserDelegate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/netns/SimulatedAnnouncement.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/EventLoopWait.h"

#include <avahi-client/lookup.h>
#include <avahi-common/defs.h>
#include <avahi-common/domain.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Discovery through a real avahi-daemon: simulated lights announce themselves on loopback addresses of a private
// network namespace, and a browser finds, resolves, follows and loses them as a desktop would on a real network.

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds announceTimeout{5000};
constexpr std::chrono::milliseconds discoveryTimeout{10000};

struct Light {
    int number;
    QList<QByteArray> txt;
    QString type = QStringLiteral("_vlb._tcp");
    bool withAddress = true;
};

QString lightName(int number)
{
    return QStringLiteral("Light %1").arg(number);
}

QList<QByteArray> supportedTxt(int number)
{
    return {"dt=210", "md=Vantor Tavo", "id=L" + QByteArray::number(number)};
}

// A record of several kilobytes: a code, then a dozen strings of the longest size a string can have.
QList<QByteArray> manyStrings()
{
    QList<QByteArray> strings{"dt=210"};
    for (char key = 'a'; key < 'm'; ++key) {
        strings.append(QByteArray(1, key) + '=' + QByteArray(253, key));
    }
    return strings;
}

// The TXT records the daemon's cache holds for a light's service, as a peer that follows them with a client of its
// own sees them: how a case knows that a change has reached the daemon, or that a replaced record has left it,
// without waiting a fixed time for either.
class CachedTxtRecords final {
public:
    explicit CachedTxtRecords(const QString& serviceName) : m_serviceName(serviceName)
    {
        QObject::connect(&m_connection, &AvahiConnection::running, &m_connection, [this] { follow(); });
        m_connection.open();
    }
    ~CachedTxtRecords() { m_connection.close(); }
    CachedTxtRecords(const CachedTxtRecords&) = delete;
    CachedTxtRecords& operator=(const CachedTxtRecords&) = delete;

    // Whether a record the cache holds has the string ("id=L8") among its strings.
    bool holds(const QByteArray& string) const
    {
        const QByteArray wire = static_cast<char>(string.size()) + string;
        return std::any_of(m_records.cbegin(), m_records.cend(),
                           [&wire](const QByteArray& record) { return record.contains(wire); });
    }

private:
    void follow()
    {
        std::array<char, AVAHI_DOMAIN_NAME_MAX> fullName{};
        if (avahi_service_name_join(fullName.data(), fullName.size(), m_serviceName.toUtf8().constData(), "_vlb._tcp",
                                    "local") < 0) {
            ADD_FAILURE() << "no service name";
            return;
        }
        const AvahiRecordBrowserCallback callback =
            [](AvahiRecordBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char*, uint16_t,
               uint16_t, const void* rdata, size_t size, AvahiLookupResultFlags, void* userdata) {
                auto* records = static_cast<QList<QByteArray>*>(userdata);
                const QByteArray record(static_cast<const char*>(rdata), static_cast<qsizetype>(size));
                if (event == AVAHI_BROWSER_NEW) {
                    records->append(record);
                } else if (event == AVAHI_BROWSER_REMOVE) {
                    records->removeAll(record);
                }
            };
        if (avahi_record_browser_new(m_connection.client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, fullName.data(),
                                     AVAHI_DNS_CLASS_IN, AVAHI_DNS_TYPE_TXT, static_cast<AvahiLookupFlags>(0), callback,
                                     &m_records) == nullptr) {
            ADD_FAILURE() << "no record browser";
        }
    }

    QString m_serviceName;
    // A peer of the browser under test: its reconnection pauses keep real time.
    SystemClock m_clock;
    AvahiConnection m_connection{m_clock};
    QList<QByteArray> m_records;
};

class AvahiDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            GTEST_SKIP() << "needs a private avahi-daemon: run as root through "
                            "tests/support/netns/with-private-avahi.sh (CTest: test_avahi_discovery_private_daemon)";
        }
    }

    // Announces the lights and waits until every announcement is up.
    void announce(const QList<Light>& lights)
    {
        for (const Light& light : lights) {
            SimulatedAnnouncement::Record record;
            record.hostName = QStringLiteral("light%1.local").arg(light.number);
            if (light.withAddress) {
                record.address = QHostAddress(QStringLiteral("127.0.0.%1").arg(light.number));
            }
            record.serviceName = lightName(light.number);
            record.serviceType = light.type;
            record.port = static_cast<quint16>(8000 + light.number);
            record.txt = light.txt;
            auto& announcement = announcements.emplace_back(std::make_unique<SimulatedAnnouncement>(record));
            QObject::connect(announcement.get(), &SimulatedAnnouncement::failed, announcement.get(),
                             [](const QString& error) { ADD_FAILURE() << error.toStdString(); });
            announcement->publish();
        }
        for (const auto& announcement : announcements) {
            ASSERT_TRUE(waitUntil([&announcement] { return announcement->isEstablished(); }, announceTimeout))
                << announcement->record().serviceName.toStdString();
        }
    }

    SimulatedAnnouncement& announcement(int number)
    {
        for (const auto& announcement : announcements) {
            if (announcement->record().serviceName == lightName(number)) {
                return *announcement;
            }
        }
        qFatal("no announcement %d", number);
    }

    std::unique_ptr<BonjourBrowser> startBrowser(const QString& type = QStringLiteral("_vlb._tcp."))
    {
        auto browser = std::make_unique<BonjourBrowser>(type, QString(), clock);
        browser->setDelegate(&delegate);
        browser->start();
        return browser;
    }

    bool waitForAdded(int number, qsizetype count = 1)
    {
        return waitUntil([this, number, count] { return delegate.addedCount(lightName(number)) >= count; },
                         discoveryTimeout);
    }

    // The daemon and the announcements keep real time; the browser's timers (resolution timeout, retry sweep,
    // reconnection pauses) run on this clock, moved by the tests that must cross them.
    ManualClock clock;
    RecordingBrowserDelegate delegate;
    std::vector<std::unique_ptr<SimulatedAnnouncement>> announcements;
};

TEST_F(AvahiDiscoveryTest, TwoLightsAreFoundResolvedAndOffered)
{
    announce({{2, supportedTxt(2)}, {3, {"dt=201", "md=Halvo", "id=L3"}}});
    const auto browser = startBrowser();
    ASSERT_TRUE(waitForAdded(2));
    ASSERT_TRUE(waitForAdded(3));

    for (const int number : {2, 3}) {
        SCOPED_TRACE(number);
        const NetService* service = delegate.lastAdded(lightName(number));
        EXPECT_EQ(service->type(), QStringLiteral("_vlb._tcp."));
        EXPECT_EQ(service->hostName(), QStringLiteral("light%1.local").arg(number));
        EXPECT_EQ(service->port(), 8000 + number);
        EXPECT_EQ(service->addresses(), QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.%1").arg(number))});
        EXPECT_EQ(service->txtRecordValue(QStringLiteral("id")), QStringLiteral("L%1").arg(number));
    }
    // The record arrives in the order it was announced in.
    EXPECT_EQ(delegate.lastAdded(lightName(2))->txtRecordData(), QByteArray("\x06"
                                                                            "dt=210"
                                                                            "\x0e"
                                                                            "md=Vantor Tavo"
                                                                            "\x05"
                                                                            "id=L2"));
    EXPECT_EQ(browser->resolvedServices().size(), 2);
    EXPECT_TRUE(delegate.removed.isEmpty());
}

TEST_F(AvahiDiscoveryTest, ChangedTxtRecordIsFollowed)
{
    announce({{4, supportedTxt(4)}});
    LogCapture capture;
    const auto browser = startBrowser();
    ASSERT_TRUE(waitForAdded(4));
    // The record is followed once the light has stayed a moment.
    clock.advance(AvahiServiceDiscovery::monitorDelay);
    const QString update = QStringLiteral("netService(_:didUpdateTXTRecord:) %1").arg(lightName(4));
    const auto updatesWith = [&capture, &update](const char* entry) {
        const auto lines = capture.lines();
        return std::count_if(lines.cbegin(), lines.cend(), [&](const LogCapture::Line& line) {
            return line.message.startsWith(update) && line.message.contains(QLatin1String(entry));
        });
    };

    // The change waits for the announcements of the first record to pass, the event loop running.
    announcement(4).setTxt({"dt=210", "md=Vantor Tavo", "id=changed"});
    ASSERT_TRUE(waitUntil(
        [&browser] {
            const QList<NetService> accepted = browser->resolvedServices();
            return !accepted.isEmpty() &&
                   accepted.first().txtRecordValue(QStringLiteral("id")) == QStringLiteral("changed");
        },
        discoveryTimeout));
    // Following the record starts with the record the resolution gave: no update for it.
    EXPECT_EQ(updatesWith("\"id=L4\""), 0);
    // A changed record of an accepted light is neither a removal nor a new light.
    EXPECT_EQ(delegate.addedCount(lightName(4)), 1);
    EXPECT_EQ(delegate.removedCount(lightName(4)), 0);

    // An emptied record removes the light; its next record brings it back. The counts at the end also cover the
    // pauses before each change.
    announcement(4).setTxt({});
    ASSERT_TRUE(advanceUntil(
        clock, [this] { return delegate.removedCount(lightName(4)) >= 1; }, 100ms, discoveryTimeout));
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    announcement(4).setTxt(supportedTxt(4));
    ASSERT_TRUE(waitForAdded(4, 2));
    EXPECT_EQ(delegate.lastAdded(lightName(4))->txtRecordValue(QStringLiteral("id")), QStringLiteral("L4"));
    EXPECT_EQ(delegate.addedCount(lightName(4)), 2);
    EXPECT_EQ(delegate.removedCount(lightName(4)), 1);
}

// A light's record is followed only once the light has stayed a moment (a stream of lights that each go within a
// second costs no record browsers); what changed before is reported as following starts.
TEST_F(AvahiDiscoveryTest, ARecordChangedBeforeItIsFollowedIsReportedThen)
{
    announce({{8, supportedTxt(8)}});
    const CachedTxtRecords cache(lightName(8));
    const auto browser = startBrowser();
    ASSERT_TRUE(waitForAdded(8));
    announcement(8).setTxt({"dt=210", "md=Vantor Tavo", "id=before"});
    // The light's own entry: what the daemon still holds of an earlier case's lights may be listed too.
    const auto idOfTheLight = [&browser]() -> std::optional<QString> {
        for (const NetService& service : browser->resolvedServices()) {
            if (service.name() == lightName(8)) {
                return service.txtRecordValue(QStringLiteral("id"));
            }
        }
        return std::nullopt;
    };
    // The daemon holds the new record, so a follower of the record would have heard of it by now; the browser's clock
    // has not moved, so the record is not followed yet.
    ASSERT_TRUE(waitUntil([&cache] { return cache.holds("id=before"); }, discoveryTimeout));
    EXPECT_EQ(idOfTheLight(), QStringLiteral("L8")) << "followed before the light stayed";
    ASSERT_TRUE(advanceUntil(
        clock, [&idOfTheLight] { return idOfTheLight() == QStringLiteral("before"); }, 100ms, discoveryTimeout));
    // The replaced record, which the daemon's cache holds a moment longer and may report after its successor, does
    // not come back, up to when it has left the cache.
    ASSERT_TRUE(waitUntil([&cache] { return !cache.holds("id=L8"); }, discoveryTimeout));
    EXPECT_EQ(idOfTheLight(), QStringLiteral("before"));
    EXPECT_EQ(delegate.addedCount(lightName(8)), 1);
    EXPECT_EQ(delegate.removedCount(lightName(8)), 0);
}

// A record emptied before it is followed, followed by one flap of the light (gone and back within the browser's
// wait), so that the record is followed anew from the return's resolution: the light still goes, as for any emptied
// record.
TEST_F(AvahiDiscoveryTest, ARecordEmptiedBeforeItIsFollowedAndAFlapRemovesTheLight)
{
    announce({{9, supportedTxt(9)}});
    const CachedTxtRecords cache(lightName(9));
    const auto browser = startBrowser();
    ASSERT_TRUE(waitForAdded(9));
    announcement(9).setTxt({});
    ASSERT_TRUE(waitUntil([&cache] { return !cache.holds("id=L9"); }, discoveryTimeout));

    announcement(9).withdraw();
    const QString going = QStringLiteral("going ") + lightName(9);
    ASSERT_TRUE(waitUntil([this, &going] { return delegate.waits.contains(going); }, discoveryTimeout));
    announcement(9).publish();
    const QString kept = QStringLiteral("kept ") + lightName(9);
    ASSERT_TRUE(waitUntil([this, &kept] { return delegate.waits.contains(kept); }, discoveryTimeout));
    ASSERT_TRUE(advanceUntil(
        clock, [this] { return delegate.removedCount(lightName(9)) == 1; }, 100ms, discoveryTimeout))
        << "the emptied record was never told";
    EXPECT_EQ(delegate.addedCount(lightName(9)), 1);
}

TEST_F(AvahiDiscoveryTest, WithdrawnAnnouncementRemovesItsLightOnly)
{
    announce({{5, supportedTxt(5)}, {6, supportedTxt(6)}});
    const auto browser = startBrowser();
    ASSERT_TRUE(waitForAdded(5));
    ASSERT_TRUE(waitForAdded(6));

    // Its removal takes effect once it has stayed gone for the browser's delay, on the browser's clock.
    announcement(6).withdraw();
    ASSERT_TRUE(advanceUntil(
        clock, [this] { return delegate.removedCount(lightName(6)) == 1; }, 100ms, discoveryTimeout));
    ASSERT_TRUE(advanceUntil(
        clock, [&browser] { return browser->foundServices().size() == 1; }, 100ms, discoveryTimeout));
    EXPECT_EQ(browser->foundServices().first().name(), lightName(5));
    ASSERT_EQ(browser->resolvedServices().size(), 1);
    EXPECT_EQ(delegate.removedCount(lightName(5)), 0);
}

TEST_F(AvahiDiscoveryTest, HapServicesAreBrowsedToo)
{
    announce({{7, {"dt=214", "md=Vantor Vell Rix", "id=L7"}, QStringLiteral("_hap._tcp")}, {8, supportedTxt(8)}});
    const auto browser = startBrowser(QStringLiteral("_hap._tcp."));
    ASSERT_TRUE(waitForAdded(7));
    EXPECT_EQ(delegate.lastAdded(lightName(7))->type(), QStringLiteral("_hap._tcp."));
    // The "_vlb._tcp" light is not this browser's.
    EXPECT_EQ(browser->foundServices().size(), 1);
}

TEST_F(AvahiDiscoveryTest, BadTxtRecordsAreResolvedButNotOffered)
{
    struct Case {
        int number;
        QList<QByteArray> txt;
        bool offered;
    };
    const QList<Case> cases = {
        {10, {"md=Other", "id=L10"}, false},
        {11, {"dt=", "md=Other"}, false},
        {12, {"dt", "md=Other"}, false},
        {13, {"dt=\xff\xfe", "md=\x80"}, false},
        {14, {"dt=" + QByteArray(252, '9')}, false},
        {15, {}, false},
        {16, {"md=" + QByteArray(252, 'x'), "id=" + QByteArray(252, 'y'), "dt=57"}, true},
        {17, {"dt=210", "dt=abc"}, true},
        {18, manyStrings(), true},
    };
    QList<Light> lights;
    for (const Case& c : cases) {
        lights.append({c.number, c.txt});
    }
    announce(lights);
    const auto browser = startBrowser();
    ASSERT_TRUE(waitUntil(
        [&browser, &cases] {
            return std::all_of(cases.cbegin(), cases.cend(), [&browser](const Case& c) {
                const NetService service(lightName(c.number), QStringLiteral("_vlb._tcp"), QStringLiteral("local"));
                const auto statistics = browser->statistics(service);
                return statistics.has_value() && statistics->resolved;
            });
        },
        discoveryTimeout));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(delegate.addedCount(lightName(c.number)), c.offered ? 1 : 0);
    }
}

TEST_F(AvahiDiscoveryTest, ServiceThatNeverResolvesIsRetriedAndNeverOffered)
{
    announce({{20, supportedTxt(20), QStringLiteral("_vlb._tcp"), false}});
    LogCapture capture;
    const auto browser = startBrowser();
    const QString failure = QStringLiteral("netService(_:didNotResolve:) %1._vlb._tcp.local").arg(lightName(20));
    ASSERT_TRUE(advanceUntil(
        clock, [&capture, &failure] { return capture.count(failure) >= 2; }, 1s, discoveryTimeout));
    EXPECT_EQ(delegate.addedCount(lightName(20)), 0);
    // Earlier tests' lights may still be leaving the daemon's cache: only this one counts.
    const QList<NetService> found = browser->foundServices();
    EXPECT_EQ(std::count_if(found.cbegin(), found.cend(),
                            [](const NetService& service) { return service.name() == lightName(20); }),
              1);
}

TEST_F(AvahiDiscoveryTest, LightsAreFoundAgainAfterTheDaemonRestarts)
{
    const QString config = qEnvironmentVariable("LUMIDOCK_AVAHI_CONFIG");
    ASSERT_FALSE(config.isEmpty());
    announce({{30, supportedTxt(30)}});
    const auto browser = startBrowser();
    ASSERT_TRUE(waitForAdded(30));

    LogCapture capture;
    ASSERT_EQ(QProcess::execute(QStringLiteral("avahi-daemon"), {QStringLiteral("--kill")}), 0);
    ASSERT_TRUE(
        waitUntil([] { return QProcess::execute(QStringLiteral("avahi-daemon"), {QStringLiteral("--check")}) != 0; },
                  announceTimeout));
    ASSERT_TRUE(waitUntil([&browser] { return browser->foundServices().isEmpty(); }, discoveryTimeout));
    EXPECT_GE(capture.count(QStringLiteral("netServiceBrowser(_:didNotSearch:)")), 1);

    ASSERT_EQ(QProcess::execute(QStringLiteral("avahi-daemon"),
                                {QStringLiteral("-f"), config, QStringLiteral("--daemonize"),
                                 QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot")}),
              0);
    // The announcement comes back by itself, and the browser finds the light anew.
    // The reconnection pauses (1 s, 2 s, ...) pass on the clock.
    ASSERT_TRUE(advanceUntil(
        clock, [this] { return delegate.addedCount(lightName(30)) == 2; }, 100ms, 2 * discoveryTimeout));
    EXPECT_EQ(browser->resolvedServices().size(), 1);
    EXPECT_TRUE(delegate.removed.isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
