#include "devices/dnssd/BonjourBrowser.h"
#include "devices/dnssd/ServiceText.h"
#include "tests/devices/discovery/RecordingBrowserDelegate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceholderNames.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The browser's bookkeeping, driven through a fake DNS-SD layer so that every order of reports can be played.

using namespace std::chrono_literals;

const QString lightName = QStringLiteral("Light");

// A TXT record in its wire form from its strings.
QByteArray txtRecord(const QList<QByteArray>& strings)
{
    QByteArray wire;
    for (const QByteArray& string : strings) {
        wire.append(static_cast<char>(string.size()));
        wire.append(string);
    }
    return wire;
}

const QByteArray supportedTxt = txtRecord({"dt=210", "md=Vantor Tavo", "id=A1"});

NetService service(const QString& name = lightName)
{
    return NetService(name, QStringLiteral("_vlb._tcp"), QStringLiteral("local"));
}

NetService resolved(const QByteArray& txt, const QString& name = lightName)
{
    NetService result = service(name);
    result.setHostName(QStringLiteral("light2.local"));
    result.setPort(8080);
    result.setAddresses({QHostAddress(QStringLiteral("127.0.0.2"))});
    result.setTxtRecordData(txt);
    return result;
}

class BonjourBrowserTest : public ::testing::Test {
protected:
    BonjourBrowserTest()
    {
        auto fake = std::make_unique<FakeServiceDiscovery>();
        discovery = fake.get();
        browser = std::make_unique<BonjourBrowser>(QStringLiteral("_vlb._tcp."), QString(), clock, std::move(fake));
        browser->setDelegate(&delegate);
        browser->start();
    }

    void find(const QString& name = lightName) { emit discovery->serviceFound(service(name), false); }
    void remove(const QString& name = lightName) { emit discovery->serviceRemoved(service(name), false); }
    // Removed, and gone long enough for the removal to take effect.
    void removeForGood(const QString& name = lightName)
    {
        remove(name);
        clock.advance(BonjourBrowser::removalDelay);
    }
    void resolve(const QByteArray& txt = supportedTxt, const QString& name = lightName)
    {
        emit discovery->resolved(resolved(txt, name));
    }
    void updateTxt(const QByteArray& txt, const QString& name = lightName)
    {
        emit discovery->txtRecordUpdated(resolved(txt, name), txt);
    }
    // Found and resolved with a supported record, so accepted.
    void accept(const QString& name = lightName)
    {
        find(name);
        resolve(supportedTxt, name);
    }
    qsizetype resolveCalls(const QString& name = lightName) const
    {
        return discovery->count(QStringLiteral("resolve %1 15000").arg(name));
    }

    ManualClock clock;
    RecordingBrowserDelegate delegate;
    FakeServiceDiscovery* discovery = nullptr;
    std::unique_ptr<BonjourBrowser> browser;
};

TEST_F(BonjourBrowserTest, FoundServiceIsResolvedFollowedAndOffered)
{
    find();
    EXPECT_EQ(resolveCalls(), 1);
    EXPECT_TRUE(browser->statistics(service())->resolving);
    EXPECT_EQ(browser->statistics(service())->discoveryCount, 1);

    resolve();
    EXPECT_TRUE(discovery->calls.contains(QStringLiteral("stopResolving Light")));
    EXPECT_TRUE(discovery->calls.contains(QStringLiteral("startMonitoring Light")));
    const auto statistics = browser->statistics(service());
    EXPECT_TRUE(statistics->resolved);
    EXPECT_FALSE(statistics->resolving);
    EXPECT_TRUE(statistics->monitoring);
    ASSERT_EQ(delegate.added.size(), 1);
    EXPECT_EQ(delegate.added.first().hostName(), QStringLiteral("light2.local"));
    EXPECT_EQ(delegate.added.first().port(), 8080);
    EXPECT_EQ(delegate.added.first().txtRecordValue(QStringLiteral("dt")), QStringLiteral("210"));
    ASSERT_EQ(browser->resolvedServices().size(), 1);
    EXPECT_EQ(browser->resolvedServices().first().hostName(), QStringLiteral("light2.local"));
}

TEST_F(BonjourBrowserTest, OnlyRecordsOfSupportedLightsAreOffered)
{
    struct Case {
        const char* what;
        QByteArray txt;
        bool offered;
    };
    const QList<Case> cases = {
        {"known code", txtRecord({"dt=214"}), true},
        {"known code with a plus sign", txtRecord({"dt=+214"}), true},
        {"no code, older model by name", txtRecord({"md=Vantor"}), true},
        {"unknown code, older model by name", txtRecord({"dt=203", "md=Oru Strano 2"}), true},
        {"unknown code, other model", txtRecord({"dt=203", "md=Other"}), false},
        {"model name in other letter case", txtRecord({"md=oru strano"}), false},
        {"no code and no model", txtRecord({"id=A1"}), false},
        {"empty code", txtRecord({"dt=", "md=Other"}), false},
        {"code without a value", txtRecord({"dt", "md=Other"}), false},
        {"code not UTF-8", txtRecord({"dt=\xff\xfe", "md=Other"}), false},
        {"model name not UTF-8", txtRecord({"md=Vantor\xff"}), false},
        {"code too large", txtRecord({QByteArray("dt=") + QByteArray(250, '9')}), false},
        {"string running past the end",
         QByteArray("\x0a"
                    "dt=210",
                    7),
         false},
        {"only an empty string", QByteArray(1, '\0'), false},
        {"code and model not UTF-8, then a good code", txtRecord({"md=\xc3", "dt=57"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        find(name);
        resolve(c.txt, name);
        EXPECT_EQ(delegate.addedCount(name), c.offered ? 1 : 0);
        EXPECT_EQ(browser->resolvedServices().contains(service(name)), c.offered);
        // Offered or not, the service stays found and followed.
        ASSERT_TRUE(browser->statistics(service(name)).has_value());
        EXPECT_TRUE(browser->statistics(service(name))->monitoring);
    }
}

TEST_F(BonjourBrowserTest, ServiceReportedTwiceStaysUntilRemovedTwice)
{
    find();
    find();
    EXPECT_EQ(resolveCalls(), 1);
    resolve();
    EXPECT_EQ(browser->statistics(service())->discoveryCount, 2);

    removeForGood();
    EXPECT_EQ(browser->foundServices().size(), 1);
    EXPECT_EQ(browser->resolvedServices().size(), 1);
    EXPECT_TRUE(delegate.removed.isEmpty());

    removeForGood();
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    EXPECT_TRUE(browser->foundServices().isEmpty());
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    EXPECT_FALSE(browser->statistics(service()).has_value());
    EXPECT_EQ(discovery->calls.last(), QStringLiteral("forget Light"));

    // A report about a service no longer found changes nothing.
    removeForGood();
    EXPECT_EQ(delegate.removedCount(lightName), 1);
}

TEST_F(BonjourBrowserTest, ServiceRemovedBeforeItWasAcceptedIsDroppedSilently)
{
    find();
    removeForGood();
    EXPECT_TRUE(delegate.added.isEmpty());
    EXPECT_TRUE(delegate.removed.isEmpty());
    EXPECT_TRUE(browser->foundServices().isEmpty());
    EXPECT_EQ(discovery->calls.last(), QStringLiteral("forget Light"));

    // A late resolution of the dropped service is not offered.
    resolve();
    EXPECT_TRUE(delegate.added.isEmpty());
}

TEST_F(BonjourBrowserTest, EmptiedTxtRecordRemovesOnceAndTheNextRecordAddsOnce)
{
    accept();
    updateTxt(QByteArray());
    updateTxt(QByteArray());
    clock.advance(BonjourBrowser::removalDelay);
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    // It stays found and followed.
    EXPECT_TRUE(browser->statistics(service())->monitoring);

    updateTxt(supportedTxt);
    updateTxt(txtRecord({"dt=210", "md=Vantor Tavo", "id=B2"}));
    EXPECT_EQ(delegate.addedCount(lightName), 2);
    ASSERT_EQ(browser->resolvedServices().size(), 1);
    // The accepted service carries the newest record.
    EXPECT_EQ(browser->resolvedServices().first().txtRecordValue(QStringLiteral("id")), QStringLiteral("B2"));
}

TEST_F(BonjourBrowserTest, DeclinedServiceIsOfferedAgainWithItsNextRecord)
{
    delegate.accept = false;
    accept();
    EXPECT_EQ(delegate.addedCount(lightName), 1);
    EXPECT_TRUE(browser->resolvedServices().isEmpty());

    delegate.accept = true;
    updateTxt(supportedTxt);
    EXPECT_EQ(delegate.addedCount(lightName), 2);
    EXPECT_EQ(browser->resolvedServices().size(), 1);
}

TEST_F(BonjourBrowserTest, FailedResolutionIsRetriedOnlyMoreThanThirtySecondsAfterItBegan)
{
    // The sweep runs every 15 s from the start; the resolution begins with it.
    find();
    emit discovery->resolveFailed(service(), QStringLiteral("{code = -15}"));
    EXPECT_FALSE(browser->statistics(service())->resolving);

    // The sweeps at 15 s and at 30 s find the attempt too recent, as does one in between.
    clock.advance(20s);
    browser->retryResolve();
    clock.advance(10s);
    EXPECT_EQ(resolveCalls(), 1);

    clock.advance(15s);
    EXPECT_EQ(resolveCalls(), 2);
    EXPECT_TRUE(browser->statistics(service())->resolving);

    // A service found again while it resolves is not resolved twice.
    find();
    EXPECT_EQ(resolveCalls(), 2);
}

TEST_F(BonjourBrowserTest, StopForgetsEverythingAndStartDiscoversAfresh)
{
    accept(QStringLiteral("One"));
    accept(QStringLiteral("Two"));
    discovery->calls.clear();

    browser->stop();
    EXPECT_EQ(discovery->calls, QStringList({QStringLiteral("stopSearch")})) << "stopping the search forgets them all";
    EXPECT_TRUE(browser->foundServices().isEmpty());
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    EXPECT_TRUE(delegate.removed.isEmpty());
    // Stopping a stopped browser does nothing.
    browser->stop();
    EXPECT_EQ(discovery->count(QStringLiteral("stopSearch")), 1);

    browser->start();
    EXPECT_EQ(discovery->calls.last(), QStringLiteral("search _vlb._tcp."));
    accept(QStringLiteral("One"));
    EXPECT_EQ(delegate.addedCount(QStringLiteral("One")), 2);
}

TEST_F(BonjourBrowserTest, LostDaemonEmptiesTheListsAndRefoundLightsAreOfferedAgain)
{
    accept();
    LogCapture capture;
    emit discovery->searchFailed(QStringLiteral("{code = -23; message = \"Daemon connection failed\"}"));
    emit discovery->searchStopped();
    EXPECT_TRUE(browser->foundServices().isEmpty());
    EXPECT_TRUE(delegate.removed.isEmpty());
    EXPECT_TRUE(browser->isStarted());

    accept();
    EXPECT_EQ(delegate.addedCount(lightName), 2);
    EXPECT_EQ(
        capture.count(QStringLiteral("netServiceBrowser(_:didNotSearch:) <BonjourBrowser _vlb._tcp.> {code = -23; "
                                     "message = \"Daemon connection failed\"}")),
        1);
}

TEST_F(BonjourBrowserTest, GoneDelegateHearsNothingAndNothingIsAccepted)
{
    {
        RecordingBrowserDelegate shortLived;
        browser->setDelegate(&shortLived);
    }
    EXPECT_EQ(browser->delegate(), nullptr);
    accept();
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    updateTxt(QByteArray());
    removeForGood();
    EXPECT_TRUE(browser->foundServices().isEmpty());
}

TEST_F(BonjourBrowserTest, CallbacksAreLoggedUnderTheirNames)
{
    struct Case {
        std::function<void()> report;
        QString line;
        LogLevel level;
    };
    const QString error = QStringLiteral("{code = -15; message = \"Timeout reached\"}");
    const QList<Case> cases = {
        {[this, error] { emit discovery->resolveFailed(service(), error); },
         QStringLiteral("netService(_:didNotResolve:) Light._vlb._tcp.local ") + error, LogLevel::Debug},
        // A stop that cuts a resolution short.
        {[this] { emit discovery->serviceStopped(service()); },
         QStringLiteral("netServiceDidStop(_:) Light._vlb._tcp.local"), LogLevel::Debug},
        {[this] {
             resolve(txtRecord({"dt=210", "md=Vantor\x01\xff"}));
         },
         QStringLiteral("netServiceDidResolveAddress(_:) Light._vlb._tcp.local at light2.local:8080 \"dt=210\" "
                        "\"md=Vantor\\x01\\xff\""),
         LogLevel::Debug},
        {[this] { updateTxt(QByteArray()); },
         QStringLiteral("netService(_:didUpdateTXTRecord:) Light._vlb._tcp.local at light2.local:8080 Empty"),
         LogLevel::Debug},
        // A service that no light was made for.
        {[this] {
             find(QStringLiteral("Other"));
             remove(QStringLiteral("Other"));
         },
         QStringLiteral(
             "netServiceBrowser(_:didRemove:moreComing:) <BonjourBrowser _vlb._tcp.> Other._vlb._tcp.local More "
             "coming: false"),
         LogLevel::Debug},
        {[this, error] { emit discovery->searchFailed(error); },
         QStringLiteral("netServiceBrowser(_:didNotSearch:) <BonjourBrowser _vlb._tcp.> ") + error, LogLevel::Error},
        {[this] { browser->stop(); }, QStringLiteral("netServiceBrowserDidStopSearch(_:) <BonjourBrowser _vlb._tcp.>"),
         LogLevel::Debug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        LogCapture capture;
        c.report();
        const auto lines = capture.lines();
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                       [&c](const LogCapture::Line& l) { return l.message.endsWith(c.line); });
        ASSERT_NE(line, lines.cend());
        EXPECT_EQ(line->category, LogCategory::General);
        EXPECT_EQ(line->level, c.level);
    }
}

// A daemon may withdraw a good light's service for good (a neighbour's conflicting name): the browser asks once
// more after the pause, and takes it back only when it still resolves.
TEST_F(BonjourBrowserTest, WithdrawnServiceIsResolvedOnceMoreAfterThePause)
{
    accept();
    removeForGood();
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    EXPECT_TRUE(browser->foundServices().isEmpty());

    // The sweeps at 15 s and 30 s find the removal too recent.
    clock.advance(30s);
    EXPECT_EQ(resolveCalls(), 1);
    clock.advance(15s);
    EXPECT_EQ(resolveCalls(), 2);
    resolve();
    EXPECT_EQ(delegate.addedCount(lightName), 2);
    EXPECT_EQ(browser->resolvedServices().size(), 1);

    // Withdrawn again, and this time it does not resolve: it is gone, and not tried again.
    remove();
    clock.advance(45s);
    EXPECT_EQ(resolveCalls(), 3);
    emit discovery->resolveFailed(service(), QStringLiteral("{code = -15}"));
    EXPECT_TRUE(browser->foundServices().isEmpty());
    clock.advance(120s);
    EXPECT_EQ(resolveCalls(), 3);
    EXPECT_EQ(delegate.addedCount(lightName), 2);
}

// A light on a failing network: its service goes and comes back many times a second, its TXT record with it. A return
// before the removal delay is no change at all; only a service that stays gone is removed.
TEST_F(BonjourBrowserTest, AServiceThatComesBackWithinTheDelayWasNeverGone)
{
    accept();
    discovery->calls.clear();
    for (int flap = 0; flap < 50; ++flap) {
        remove();
        updateTxt(QByteArray());
        clock.advance(10ms);
        find();
        updateTxt(supportedTxt);
        clock.advance(10ms);
    }
    EXPECT_TRUE(delegate.removed.isEmpty());
    EXPECT_EQ(delegate.addedCount(lightName), 1);
    EXPECT_EQ(discovery->calls, QStringList{QStringLiteral("resolve Light 15000")})
        << "nothing forgotten, and resolved once more only while no resolution runs: "
        << discovery->calls.join(u',').toStdString();
    EXPECT_EQ(browser->resolvedServices().size(), 1);
    resolve();
    EXPECT_TRUE(delegate.removed.isEmpty()) << "back where it was";
    EXPECT_EQ(delegate.addedCount(lightName), 1);

    // Gone for a moment less than the delay, it still stays; gone for the delay, it is removed once.
    remove();
    clock.advance(BonjourBrowser::removalDelay - 1ms);
    EXPECT_TRUE(delegate.removed.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    EXPECT_TRUE(browser->foundServices().isEmpty());

    // An emptied record that stays empty withdraws the light as before; one refilled in time does not.
    accept();
    updateTxt(QByteArray());
    clock.advance(BonjourBrowser::removalDelay / 2);
    updateTxt(supportedTxt);
    clock.advance(BonjourBrowser::removalDelay);
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    updateTxt(QByteArray());
    clock.advance(BonjourBrowser::removalDelay);
    EXPECT_EQ(delegate.removedCount(lightName), 2);
    EXPECT_TRUE(browser->statistics(service())->monitoring) << "still found and followed";
}

// A service that came back in time and went again waits the whole delay from its last removal, whatever was due for
// the first; one that went meanwhile is removed when its own delay is over.
TEST_F(BonjourBrowserTest, AServiceThatWentAgainWaitsTheDelayFromItsLastRemoval)
{
    const QString otherName = QStringLiteral("Other");
    accept();
    remove();
    clock.advance(BonjourBrowser::removalDelay / 2);
    find();
    remove();
    accept(otherName);
    remove(otherName);
    clock.advance(BonjourBrowser::removalDelay / 2);
    EXPECT_TRUE(delegate.removed.isEmpty()) << "its first removal was taken back";
    clock.advance(BonjourBrowser::removalDelay / 2 - 1ms);
    EXPECT_TRUE(delegate.removed.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    EXPECT_EQ(delegate.removedCount(otherName), 1);
}

// The delegate hears when an accepted service's removal starts to wait and when it came back in time, so that it
// can let the light rest meanwhile; of a service it never accepted it hears nothing.
TEST_F(BonjourBrowserTest, TheDelegateHearsAWaitingRemovalAndAReturnInTime)
{
    accept();
    remove();
    EXPECT_EQ(delegate.waits, QStringList{QStringLiteral("going Light")});
    find();
    EXPECT_EQ(delegate.waits, (QStringList{QStringLiteral("going Light"), QStringLiteral("kept Light")}));

    removeForGood();
    EXPECT_EQ(delegate.waits.constLast(), QStringLiteral("going Light"));
    EXPECT_EQ(delegate.removedCount(lightName), 1);

    delegate.accept = false;
    delegate.waits.clear();
    accept(QStringLiteral("Declined"));
    remove(QStringLiteral("Declined"));
    find(QStringLiteral("Declined"));
    EXPECT_TRUE(delegate.waits.isEmpty());
}

// A stream of lights that each come and go within seconds must cost few lines each: of a light that is found,
// resolved, accepted and removed, the browser logs its resolution alone (its delegate logs the light's arrival and
// its removal); finding, starting to resolve, stopping the finished resolution and the search's report of the
// removal are no lines of their own.
TEST_F(BonjourBrowserTest, ALightThatComesAndGoesLogsOnlyItsResolution)
{
    LogCapture capture;
    find();
    emit discovery->willResolve(service());
    resolve();
    emit discovery->serviceStopped(service());
    ASSERT_EQ(delegate.addedCount(lightName), 1);
    removeForGood();
    ASSERT_EQ(delegate.removedCount(lightName), 1);

    QStringList lines;
    for (const LogCapture::Line& line : capture.lines()) {
        lines.append(line.message);
    }
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.constFirst().startsWith(QStringLiteral("netServiceDidResolveAddress(_:) Light._vlb._tcp.local")));
}

// A light may come back within the delay from elsewhere (a new lease, a restarted server): its light would go on
// speaking to the old address, so a return is resolved again and a service that moved is offered anew from there.
TEST_F(BonjourBrowserTest, AServiceThatComesBackFromElsewhereIsOfferedFromThere)
{
    struct Move {
        const char* what;
        std::function<void(NetService&)> apply;
    };
    const std::vector<Move> moves = {
        {"another address", [](NetService& s) { s.setAddresses({QHostAddress(QStringLiteral("127.0.0.3"))}); }},
        {"another port", [](NetService& s) { s.setPort(8081); }},
        {"another host", [](NetService& s) { s.setHostName(QStringLiteral("light3.local")); }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        const QString name = QString::fromLatin1(move.what);
        accept(name);
        remove(name);
        clock.advance(BonjourBrowser::removalDelay / 2);
        find(name);
        EXPECT_EQ(resolveCalls(name), 2);
        NetService moved = resolved(supportedTxt, name);
        move.apply(moved);
        LogCapture capture;
        emit discovery->resolved(moved);
        EXPECT_EQ(
            capture.count(QStringLiteral("<BonjourBrowser _vlb._tcp.> %1._vlb._tcp.local at light2.local:8080 moved to "
                                         "%1._vlb._tcp.local at ")
                              .arg(name)),
            1);

        ASSERT_EQ(delegate.removedCount(name), 1);
        EXPECT_EQ(delegate.removed.last().hostName(), QStringLiteral("light2.local")) << "its light at the old place";
        EXPECT_EQ(delegate.removed.last().port(), 8080);
        ASSERT_EQ(delegate.addedCount(name), 2);
        const NetService& offered = *delegate.lastAdded(name);
        EXPECT_EQ(offered.hostName(), moved.hostName());
        EXPECT_EQ(offered.port(), moved.port());
        EXPECT_EQ(offered.addresses(), moved.addresses());
        EXPECT_EQ(browser->resolvedServices().count(moved), 1);
        EXPECT_EQ(browser->resolvedServices().constLast().port(), moved.port());
        clock.advance(BonjourBrowser::removalDelay);
        EXPECT_EQ(delegate.removedCount(name), 1) << "the removal was taken back";
    }
}

// A host announces an address of each family it has, and a resolution gives whichever comes first: a light that
// comes back resolved to its other family, or to a set of addresses that still holds the one its light speaks to,
// has not moved and keeps its light (and what is pending on it). A light whose address is no longer among them (it
// may have gone with an old lease) is handed the addresses the service resolved to, and later resolutions are judged
// from there.
TEST_F(BonjourBrowserTest, AServiceThatComesBackOnItsOtherFamilyOrAnAddressItHadStays)
{
    const QHostAddress ipv4(QStringLiteral("127.0.0.2"));
    const QHostAddress ipv6(QStringLiteral("fd00::2"));
    struct Return {
        const char* what;
        QList<QHostAddress> before;
        QList<QHostAddress> after;
        bool handed;
    };
    const std::vector<Return> returns = {
        {"IPv4, then IPv6", {ipv4}, {ipv6}, true},
        {"IPv6, then IPv4", {ipv6}, {ipv4}, true},
        {"its address among others", {ipv4}, {QHostAddress(QStringLiteral("127.0.0.3")), ipv4}, false},
        {"one of its addresses", {ipv6, ipv4}, {ipv4}, true},
        {"the address it is reached at", {ipv4, ipv6}, {ipv4}, false},
    };
    for (const Return& back : returns) {
        SCOPED_TRACE(back.what);
        const QString name = QString::fromLatin1(back.what);
        NetService first = resolved(supportedTxt, name);
        first.setAddresses(back.before);
        find(name);
        emit discovery->resolved(first);
        ASSERT_EQ(delegate.addedCount(name), 1);
        remove(name);
        clock.advance(BonjourBrowser::removalDelay / 2);
        find(name);
        NetService again = resolved(supportedTxt, name);
        again.setAddresses(back.after);
        again.setHostName(again.hostName().toUpper());
        const qsizetype handedBefore = delegate.readdressed.size();
        emit discovery->resolved(again);
        clock.advance(BonjourBrowser::removalDelay);
        EXPECT_EQ(delegate.removedCount(name), 0) << "taken for a move";
        EXPECT_EQ(delegate.addedCount(name), 1);
        EXPECT_EQ(browser->resolvedServices().count(first), 1);
        ASSERT_EQ(delegate.readdressed.size(), handedBefore + (back.handed ? 1 : 0));
        if (back.handed) {
            EXPECT_EQ(delegate.readdressed.constLast().name(), name);
            EXPECT_EQ(delegate.readdressed.constLast().addresses(), back.after);
        }
    }
    // Handed its IPv6 address, the first light is judged from there: a new IPv4 lease is no move either, and is
    // handed on in turn; the same address again hands nothing.
    const QString name = QString::fromLatin1(returns.front().what);
    const qsizetype handed = delegate.readdressed.size();
    NetService lease = resolved(supportedTxt, name);
    lease.setAddresses({QHostAddress(QStringLiteral("127.0.0.9"))});
    emit discovery->resolved(lease);
    emit discovery->resolved(lease);
    EXPECT_EQ(delegate.removedCount(name), 0) << "judged from the address it was handed last";
    ASSERT_EQ(delegate.readdressed.size(), handed + 1);
    EXPECT_EQ(delegate.readdressed.constLast().addresses(), lease.addresses());
}

// A light that announces both families and keeps going and coming back is resolved once more on every return, to
// either family as the daemon answers first: a flap is never taken for a move.
TEST_F(BonjourBrowserTest, ALightOfBothFamiliesThatFlapsKeepsItsLight)
{
    int answer = 0;
    discovery->answerResolutions(clock, 5ms, [&answer](const NetService& s) {
        NetService result = resolved(supportedTxt, s.name());
        if (++answer % 2 == 0) {
            result.setAddresses({QHostAddress(QStringLiteral("fd00::2"))});
        }
        return std::optional(result);
    });
    find();
    clock.advance(5ms);
    ASSERT_EQ(delegate.addedCount(lightName), 1);
    for (int flap = 0; flap < 50; ++flap) {
        remove();
        clock.advance(10ms);
        find();
        clock.advance(10ms);
    }
    EXPECT_EQ(resolveCalls(), 51) << "one resolution on every return";
    EXPECT_EQ(discovery->answeredResolutions, 51);
    EXPECT_FALSE(browser->statistics(service())->resolving);
    EXPECT_TRUE(delegate.removed.isEmpty());
    EXPECT_EQ(delegate.addedCount(lightName), 1);

    // Returns faster than a resolution start none while one runs.
    for (int flap = 0; flap < 50; ++flap) {
        remove();
        clock.advance(1ms);
        find();
        clock.advance(1ms);
    }
    clock.advance(5ms);
    const qsizetype fastResolutions = resolveCalls() - 51;
    EXPECT_GT(fastResolutions, 0);
    EXPECT_LE(fastResolutions, 100 / 6 + 1) << "at most one per resolution's time";
    EXPECT_EQ(discovery->answeredResolutions, resolveCalls()) << "each ran to its end";
    clock.advance(BonjourBrowser::removalDelay);
    EXPECT_TRUE(delegate.removed.isEmpty());
    EXPECT_EQ(delegate.addedCount(lightName), 1);
}

// A record emptied while the service was not followed (it went and came back within the wait, and is followed anew
// from what its return's resolution gave) comes with that resolution: it takes the light away as any emptied record
// does, after the same wait, and a record refilled meanwhile keeps it.
TEST_F(BonjourBrowserTest, ARecordEmptiedDuringAFlapIsToldByTheReturnsResolution)
{
    for (const bool refilled : {false, true}) {
        SCOPED_TRACE(refilled ? "refilled" : "stays empty");
        const QString name = refilled ? QStringLiteral("Refilled") : QStringLiteral("Empty");
        accept(name);
        remove(name);
        clock.advance(BonjourBrowser::removalDelay / 2);
        find(name);
        resolve(QByteArray(), name);
        EXPECT_EQ(delegate.removedCount(name), 0) << "before the wait";
        ASSERT_TRUE(browser->statistics(service(name))->emptySince.has_value());
        if (refilled) {
            resolve(supportedTxt, name);
        }
        clock.advance(BonjourBrowser::removalDelay);
        EXPECT_EQ(delegate.removedCount(name), refilled ? 0 : 1);
        EXPECT_EQ(browser->resolvedServices().count(service(name)), refilled ? 1 : 0);
        updateTxt(supportedTxt, name);
        EXPECT_EQ(delegate.addedCount(name), refilled ? 1 : 2);
    }
}

// The flapping service's returns are logged once a minute with their count, its callback lines held back meanwhile;
// every other service logs as before.
TEST_F(BonjourBrowserTest, AFlappingServiceIsLoggedOnceAMinuteWithACount)
{
    accept();
    accept(QStringLiteral("Other"));
    LogCapture capture;
    const auto flap = [this] {
        remove();
        clock.advance(20ms);
        find();
        clock.advance(20ms);
    };
    for (int n = 0; n < 1000; ++n) {
        flap();
    }
    remove(QStringLiteral("Other"));
    const QString cameBack = QStringLiteral(
        "<BonjourBrowser _vlb._tcp.> Light._vlb._tcp.local at light2.local:8080 went away and came back");
    EXPECT_EQ(capture.count(cameBack), 1);
    // The removals of accepted services wait for their delegate's line, which comes only once one takes effect.
    EXPECT_EQ(capture.count(QStringLiteral("didRemove:moreComing:)")), 0);

    // 1000 returns in 40 s; the minute ends, and the next sweep writes the count.
    clock.advance(FlapLog::window + BonjourBrowser::retryResolveInterval - 40s);
    EXPECT_EQ(capture.count(cameBack + QStringLiteral(" (repeated 999 more times in the last minute)")), 1);
    const auto lines = capture.lines();
    const auto counted = std::find_if(lines.cbegin(), lines.cend(), [](const LogCapture::Line& line) {
        return line.message.contains(QLatin1String("repeated"));
    });
    ASSERT_NE(counted, lines.cend());
    EXPECT_EQ(counted->level, LogLevel::Info);

    // A return after the minute is logged again, and its callback lines are held back once more.
    flap();
    EXPECT_EQ(capture.count(cameBack), 3);
    flap();
    EXPECT_EQ(capture.count(cameBack), 3);
}

// However many services a network announces, the browser follows a bounded number; the rest wait for room.
TEST_F(BonjourBrowserTest, ServicesPastTheCapWaitUntilOthersGo)
{
    LogCapture capture;
    const auto name = [](std::size_t n) { return QStringLiteral("Light %1").arg(n); };
    for (std::size_t n = 0; n < BonjourBrowser::maximumFoundServices + 2; ++n) {
        find(name(n));
    }
    EXPECT_EQ(browser->foundServices().size(), qsizetype(BonjourBrowser::maximumFoundServices));
    EXPECT_EQ(browser->waitingServices().size(), 2);
    EXPECT_EQ(resolveCalls(name(BonjourBrowser::maximumFoundServices)), 0);
    EXPECT_EQ(capture.count(QStringLiteral("waits until others go")), 1);

    // A waiting service that goes is simply forgotten; one that finds room is resolved.
    remove(name(BonjourBrowser::maximumFoundServices + 1));
    removeForGood(name(0));
    EXPECT_TRUE(browser->waitingServices().isEmpty());
    EXPECT_EQ(resolveCalls(name(BonjourBrowser::maximumFoundServices)), 1);
    EXPECT_EQ(browser->foundServices().size(), qsizetype(BonjourBrowser::maximumFoundServices));

    // None waits any more: the next that has to wait is logged again.
    find(QStringLiteral("Late"));
    EXPECT_EQ(browser->waitingServices(), QList<NetService>{service(QStringLiteral("Late"))});
    EXPECT_EQ(capture.count(QStringLiteral("waits until others go")), 2);
}

// A flood that fills the cap does not keep lights seen before out: they wait before the others, and one that finds
// no room takes the place of the newest service of a light never seen, which waits again.
TEST_F(BonjourBrowserTest, LightsSeenBeforeGoBeforeTheFlood)
{
    const auto flood = [](std::size_t n) { return QStringLiteral("Flood %1").arg(n); };
    const std::size_t cap = BonjourBrowser::maximumFoundServices;
    // All but the last of the flood were seen before too.
    delegate.knownNames = {QStringLiteral("Known 1"), QStringLiteral("Known 2")};
    for (std::size_t n = 0; n + 1 < cap; ++n) {
        delegate.knownNames.append(flood(n));
    }
    for (std::size_t n = 0; n < cap; ++n) {
        accept(flood(n));
    }
    LogCapture capture;
    find(QStringLiteral("Stranger"));
    find(QStringLiteral("Known 1"));
    EXPECT_EQ(resolveCalls(QStringLiteral("Known 1")), 1);
    EXPECT_EQ(delegate.removedCount(flood(cap - 1)), 1) << "the light never seen gives its place";
    EXPECT_EQ(discovery->count(QStringLiteral("forget %1").arg(flood(cap - 1))), 1);
    EXPECT_EQ(browser->foundServices().size(), qsizetype(cap));
    EXPECT_EQ(
        capture.count(QStringLiteral("<BonjourBrowser _vlb._tcp.> gives the place of Flood 1023._vlb._tcp.local at "
                                     "light2.local:8080 to a light seen before")),
        1);

    // No light never seen is left to give its place: a known one waits, but before every other.
    find(QStringLiteral("Known 2"));
    EXPECT_EQ(resolveCalls(QStringLiteral("Known 2")), 0);
    EXPECT_EQ(browser->waitingServices(),
              (QList<NetService>{service(QStringLiteral("Known 2")), service(QStringLiteral("Stranger")),
                                 service(flood(cap - 1))}));
}

// Every sweep gives the places of services that gave up (a failed resolution, a service no light was made for, a light
// the delegate says failed) to waiting ones, but only once they had the time to come up; they wait again.
TEST_F(BonjourBrowserTest, WaitingServicesTakeThePlacesOfThoseThatGaveUp)
{
    const auto flood = [](std::size_t n) { return QStringLiteral("Flood %1").arg(n); };
    const std::size_t cap = BonjourBrowser::maximumFoundServices;
    for (std::size_t n = 0; n < cap; ++n) {
        find(flood(n));
        if (n == 5) {
            emit discovery->resolveFailed(service(flood(n)), QStringLiteral("{code = -15}"));
        } else if (n == 6) {
            resolve(txtRecord({"md=Printer"}), flood(n));
        } else {
            resolve(supportedTxt, flood(n));
        }
    }
    for (const QString& name :
         {QStringLiteral("Good 1"), QStringLiteral("Good 2"), QStringLiteral("Good 3"), QStringLiteral("Good 4")}) {
        find(name);
    }
    delegate.givenUpNames = {flood(3)};
    LogCapture capture;
    // Resolution, answers and initialisation take their time: nothing gives up within 30 s of its resolution.
    clock.advance(30s);
    EXPECT_EQ(resolveCalls(QStringLiteral("Good 1")), 0);

    clock.advance(15s);
    EXPECT_EQ(delegate.removedCount(flood(3)), 1);
    EXPECT_EQ(delegate.removedCount(flood(5)), 0) << "never accepted, so never removed";
    for (const QString& name : {QStringLiteral("Good 1"), QStringLiteral("Good 2"), QStringLiteral("Good 3")}) {
        EXPECT_EQ(resolveCalls(name), 1) << name.toStdString();
    }
    EXPECT_EQ(browser->waitingServices(), (QList<NetService>{service(QStringLiteral("Good 4")), service(flood(3)),
                                                             service(flood(5)), service(flood(6))}));
    EXPECT_EQ(browser->foundServices().size(), qsizetype(cap));
    EXPECT_EQ(capture.count(QStringLiteral("which gave up, to a waiting service")), 3);
}

// The delegate may let a light go and want its service back: the service is resolved at once, whatever the age of
// its last resolution, and offered anew as when it was first found; of a service not found nothing happens.
TEST_F(BonjourBrowserTest, ResolveAgainOffersTheServiceAnew)
{
    accept();
    browser->resolveAgain(service());
    EXPECT_EQ(resolveCalls(), 2);
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    EXPECT_TRUE(delegate.removed.isEmpty()) << "the delegate let its light go itself";
    resolve();
    EXPECT_EQ(delegate.addedCount(lightName), 2);
    EXPECT_EQ(browser->resolvedServices().size(), 1);

    browser->resolveAgain(service(QStringLiteral("Other")));
    EXPECT_EQ(resolveCalls(QStringLiteral("Other")), 0);
    EXPECT_FALSE(browser->statistics(service(QStringLiteral("Other"))).has_value());
}

// A withdrawn service that the search reports again is followed as any other: its withdrawal no longer brings it
// back once it went again without being accepted.
TEST_F(BonjourBrowserTest, AWithdrawnServiceTheSearchReportsAgainIsNoLongerRevived)
{
    accept();
    removeForGood();
    find();
    EXPECT_EQ(resolveCalls(), 2);
    removeForGood();
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    clock.advance(60s);
    EXPECT_EQ(resolveCalls(), 2);
}

// An emptied record and the search's removal may wait at once: the delegate hears of one removal, whichever falls
// due first, and the service is forgotten once it has stayed gone. Only a removal that took effect while the
// service was accepted brings it back for another try after the pause.
TEST_F(BonjourBrowserTest, AnEmptiedRecordAndARemovalWaitingTogetherRemoveOnce)
{
    const struct {
        const char* what;
        // Negative: emptied that long before the removal.
        std::chrono::milliseconds emptiedAfterRemoval;
        bool revived;
    } cases[] = {
        {"emptied, then removed", -1s, false},
        {"removed, then emptied", 1s, true},
        {"both at once", 0s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        accept(name);
        if (c.emptiedAfterRemoval < 0s) {
            updateTxt(QByteArray(), name);
            clock.advance(-c.emptiedAfterRemoval);
            remove(name);
        } else {
            remove(name);
            clock.advance(c.emptiedAfterRemoval);
            updateTxt(QByteArray(), name);
        }
        clock.advance(BonjourBrowser::removalDelay);
        EXPECT_EQ(delegate.removedCount(name), 1);
        EXPECT_FALSE(browser->statistics(service(name)).has_value()) << "forgotten once gone";
        clock.advance(60s);
        EXPECT_EQ(resolveCalls(name), c.revived ? 2 : 1);
    }
}

// The delegate may stop the browser from within its calls (the program quits): it is told nothing more, nothing
// it was offered then is accepted, and nothing is left over for the next start.
TEST_F(BonjourBrowserTest, ADelegateThatStopsTheBrowserFromWithinItsCallsIsToldNothingMore)
{
    accept(QStringLiteral("One"));
    accept(QStringLiteral("Two"));
    delegate.afterRemove = [](BonjourBrowser& stopped, const NetService&) { stopped.stop(); };
    remove(QStringLiteral("One"));
    remove(QStringLiteral("Two"));
    clock.advance(BonjourBrowser::removalDelay);
    EXPECT_EQ(delegate.removed.size(), 1) << "of two removals due together";
    EXPECT_FALSE(browser->isStarted());
    EXPECT_TRUE(browser->foundServices().isEmpty());
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    delegate.afterRemove = nullptr;
    browser->start();
    clock.advance(60s);
    EXPECT_EQ(resolveCalls(QStringLiteral("One")), 1) << "the light removed as it stopped is not tried again";

    delegate.afterAdd = [](BonjourBrowser& stopped, const NetService&) { stopped.stop(); };
    accept();
    EXPECT_EQ(delegate.addedCount(lightName), 1);
    EXPECT_TRUE(browser->resolvedServices().isEmpty());
    EXPECT_TRUE(browser->foundServices().isEmpty());
}

// A light whose record emptied and that comes back from elsewhere before that took effect is offered anew from there,
// with the record its resolution gave: the record that emptied at the old place does not withdraw the new light.
TEST_F(BonjourBrowserTest, AServiceThatMovedIsNotWithdrawnForTheRecordItEmptiedBefore)
{
    accept();
    updateTxt(QByteArray());
    remove();
    clock.advance(BonjourBrowser::removalDelay / 2);
    find();
    NetService moved = resolved(supportedTxt);
    moved.setPort(8081);
    emit discovery->resolved(moved);
    ASSERT_EQ(delegate.removedCount(lightName), 1);
    ASSERT_EQ(delegate.addedCount(lightName), 2);

    clock.advance(BonjourBrowser::removalDelay);
    EXPECT_EQ(delegate.removedCount(lightName), 1);
    ASSERT_EQ(browser->resolvedServices().size(), 1);
    EXPECT_EQ(browser->resolvedServices().constFirst().port(), 8081);
}

// A resolved host name is shown as it is, the port after it.
TEST(ServiceTextTest, HostNamesKeepWhatTheyHold)
{
    for (const QString& host : placeholderNames()) {
        SCOPED_TRACE(host.toStdString());
        NetService service(QStringLiteral("Light 2"), QStringLiteral("_vlb._tcp."), QStringLiteral("local"));
        service.setHostName(host);
        service.setPort(9123);
        EXPECT_EQ(serviceDescription(service),
                  QStringLiteral("Light 2._vlb._tcp.local at ") + host + QStringLiteral(":9123"));
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
