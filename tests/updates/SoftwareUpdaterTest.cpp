/*
 * Runs the updater against a fake feed server, with a manual clock, a wall time derived from it
 * and a page opener that just records. A check asks the delegate for a feed address, fetches and
 * parses the feed, picks the newest release above the running build and reports it to the
 * delegate. The user's own check opens the release page regardless of the delegate's answer; a
 * background check needs its consent. The tests advance the clock to let replies, timeouts and the
 * daily and hourly schedules happen.
 */
#include "updates/SoftwareUpdater.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/updatefeed/FakeUpdateFeed.h"
#include "updates/SoftwareUpdaterDelegate.h"
#include "updates/UpdateFeedReader.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Answers as the test says and records what it is told.
class RecordingUpdaterDelegate final : public SoftwareUpdaterDelegate {
public:
    std::optional<QString> feedURLString() override { return feed; }
    void didFindValidUpdate(const AppcastItem& item) override { found.push_back(item); }
    // Counts how often it is asked, apart from its answer. The answer is no unless a test sets
    // allowShowing, so a page opened without that comes from the rule for user checks.
    bool mayShowUpdate(const AppcastItem&) override
    {
        ++questions;
        return allowShowing;
    }
    void didFinishUpdateCycle() override { ++cycles; }

    // While this is unset, the updater uses the feed address it was constructed with.
    std::optional<QString> feed;
    bool allowShowing = false;
    std::vector<AppcastItem> found;
    int questions = 0;
    int cycles = 0;
};

// Releases are measured against this build: 512 is an update, while 500 itself and 499 are not.
const QString runningBuild = QStringLiteral("500");

FakeUpdateFeed::Release updaterRelease(const char* version, const char* shortVersion)
{
    return {QString::fromLatin1(version), QString::fromLatin1(shortVersion),
            QStringLiteral("https://example.org/releases/") + QString::fromLatin1(shortVersion)};
}

class SoftwareUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { m_defaults.registerTable(); }

    // The wall clock moves with the manual one, from a fixed day.
    QDateTime wallNow() const
    {
        // Both times advance together, so a stored date of the last check and the timers on the
        // manual clock agree on how much of a day has passed.
        return m_wallStart.addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_start).count());
    }

    std::unique_ptr<SoftwareUpdater> makeUpdater()
    {
        // The two lambdas capture the fixture, so an updater must not outlive the test. Pages to
        // open end up in m_opened, and no browser is started.
        auto updater = std::make_unique<SoftwareUpdater>(m_feed.url().toString(), runningBuild,
                                                         SoftwareUpdater::Services{m_clock, m_defaults.preferences(),
                                                                                   [this] { return wallNow(); },
                                                                                   [this](const QUrl& page) {
                                                                                       m_opened.append(page);
                                                                                       return true;
                                                                                   }});
        updater->setDelegate(&m_delegate);
        return updater;
    }

    // Runs a check the user asked for to its end; its outcome.
    std::optional<SoftwareUpdater::Outcome> userCheck(SoftwareUpdater& updater)
    {
        // The spy is set up before the check starts, so an early outcome is not missed. If none
        // comes, nullopt is returned, which equals no outcome and fails the caller's comparison.
        QSignalSpy finished(&updater, &SoftwareUpdater::userInitiatedCheckFinished);
        updater.checkForUpdates();
        if (!advanceUntil(m_clock, [&] { return !finished.isEmpty(); })) {
            return std::nullopt;
        }
        return finished.first().first().value<SoftwareUpdater::Outcome>();
    }

    // Waiting for a reply moves the clock, which could also bring a scheduled check due. Tests
    // that count requests or cycles of their own checks switch the schedule off first.
    void setAutomaticChecks(bool enabled)
    {
        m_defaults.preferences().setValue(DefaultsKey::automaticallyChecksForUpdates, enabled);
    }

    // m_start is initialised from m_clock, so the clock has to be declared before it.
    ManualClock m_clock;
    const Clock::TimePoint m_start = m_clock.now();
    const QDateTime m_wallStart{QDate(2026, 3, 14), QTime(9, 0), Qt::UTC};
    TestDefaultsStore m_defaults;
    FakeUpdateFeed m_feed;
    RecordingUpdaterDelegate m_delegate;
    QList<QUrl> m_opened;
};

// The newest release with an https page wins, whatever the feed's order; older ones and one whose page is plain
// http are passed over.
TEST_F(SoftwareUpdaterTest, UserCheckOpensTheNewestReleasePage)
{
    setAutomaticChecks(false);
    // 600 is the highest build but has a plain http page, so 520 wins over 512.
    m_feed.setReleases({updaterRelease("480", "2.9"),
                        updaterRelease("512", "3.2"),
                        updaterRelease("520", "3.3"),
                        {QStringLiteral("600"), QStringLiteral("4.0"), QStringLiteral("http://example.org/4.0")}});
    auto updater = makeUpdater();

    EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::updateFound);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/releases/3.3"))});
    // The delegate hears of the chosen release alone, not of each one that is newer than the
    // running build.
    ASSERT_EQ(m_delegate.found.size(), 1u);
    EXPECT_EQ(m_delegate.found[0].displayVersion, QStringLiteral("3.3"));
    EXPECT_EQ(m_delegate.questions, 1) << "the question is asked even though the user's check shows it anyway";
    EXPECT_EQ(m_delegate.cycles, 1);
    EXPECT_EQ(m_defaults.preferences().dateValue(DefaultsKey::lastUpdateCheckDate), wallNow());
}

TEST_F(SoftwareUpdaterTest, UserCheckOfACurrentFeedReportsUpToDate)
{
    setAutomaticChecks(false);
    // A release equal to the running build is no update; it has to be higher.
    m_feed.setReleases({updaterRelease("500", "3.0"), updaterRelease("499", "2.99")});
    auto updater = makeUpdater();

    EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::upToDate);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(m_delegate.found.empty());
    EXPECT_EQ(m_delegate.questions, 0);
}

// A background check shows a found update only when the delegate allows it; either way the delegate hears of it.
TEST_F(SoftwareUpdaterTest, BackgroundCheckShowsOnlyWhatTheDelegateAllows)
{
    setAutomaticChecks(false);
    m_feed.setReleases({updaterRelease("512", "3.2")});
    auto updater = makeUpdater();
    for (const bool allowed : {false, true}) {
        m_delegate.allowShowing = allowed;
        // A background check sends no userInitiatedCheckFinished to wait for, so its end is seen
        // by the delegate's cycle count going up.
        const int cycles = m_delegate.cycles;
        updater->checkForUpdatesInBackground();
        ASSERT_TRUE(advanceUntil(m_clock, [&] { return m_delegate.cycles > cycles; }));
        // The list is not cleared between the rounds: nothing is opened in the first, one page in
        // the second.
        EXPECT_EQ(m_opened.size(), allowed ? 1 : 0);
    }
    // The same release is reported in both rounds, so a first report does not silence the next.
    EXPECT_EQ(m_delegate.found.size(), 2u);
}

// The delegate's feed replaces the built-in one; an address that is neither https nor loopback http is never asked.
TEST_F(SoftwareUpdaterTest, TheDelegatesFeedMustBeSecureToo)
{
    setAutomaticChecks(false);
    m_feed.setReleases({updaterRelease("512", "3.2")});
    FakeUpdateFeed other;
    other.setReleases({updaterRelease("530", "3.4")});
    auto updater = makeUpdater();

    // The delegate is asked at each check, so an address set after the updater was made still
    // takes effect.
    m_delegate.feed = other.url().toString();
    EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::updateFound);
    EXPECT_EQ(m_opened.value(0), QUrl(QStringLiteral("https://example.org/releases/3.4")));
    EXPECT_EQ(m_feed.requestCount(), 0);

    LogCapture log;
    // Plain http to another host is refused, and so is ftp even on the loopback address: both the
    // scheme and the host count. The last entry is no address at all.
    for (const char* refused : {"http://example.org/feed.xml", "ftp://127.0.0.1/feed.xml", "not an address"}) {
        m_delegate.feed = QString::fromLatin1(refused);
        EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::failed) << refused;
    }
    EXPECT_EQ(log.count(QStringLiteral("the feed address is refused")), 3);
    // Still the one request from the first check: a refused address does not fall back to the feed
    // used before.
    EXPECT_EQ(other.requestCount(), 1);
}

// Once a day while switched on: a minute after the start when the last check is a day old, else a day after it; a
// switched-off updater asks nothing.
TEST_F(SoftwareUpdaterTest, AutomaticChecksRunOnceADay)
{
    m_feed.setReleases({updaterRelease("500", "3.0")});
    // Automatic checks are not switched on here, so the test relies on the registered default for
    // them being on.
    auto updater = makeUpdater();
    // One second short of the first check nothing has been asked; the wait that follows carries
    // the clock over that point.
    advanceFor(m_clock, SoftwareUpdater::firstCheckDelay - 1s);
    EXPECT_EQ(m_feed.requestCount(), 0);
    ASSERT_TRUE(advanceUntil(m_clock, [&] { return m_delegate.cycles == 1; }));
    EXPECT_EQ(m_feed.requestCount(), 1);

    advanceFor(m_clock, SoftwareUpdater::checkInterval - 1min);
    EXPECT_EQ(m_feed.requestCount(), 1);
    ASSERT_TRUE(advanceUntil(m_clock, [&] { return m_delegate.cycles == 2; }));

    // A new run two hours later waits for the rest of the day.
    updater.reset();
    advanceFor(m_clock, 2h);
    updater = makeUpdater();
    // Counted from the last check this makes 2h + (checkInterval - 2h - 1min), one minute short of
    // the interval. A new updater that ignored the stored date would have asked soon after its
    // start.
    advanceFor(m_clock, SoftwareUpdater::checkInterval - 2h - 1min);
    EXPECT_EQ(m_feed.requestCount(), 2);
    ASSERT_TRUE(advanceUntil(m_clock, [&] { return m_delegate.cycles == 3; }));

    // Switching off is stored in the preferences and also stops the check already scheduled, so
    // three whole intervals pass without a request.
    updater->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(m_defaults.preferences().boolValue(DefaultsKey::automaticallyChecksForUpdates));
    advanceFor(m_clock, 3 * SoftwareUpdater::checkInterval);
    EXPECT_EQ(m_feed.requestCount(), 3);
}

// A way to break a feed: arrange is applied to a fresh feed that offers an update, and reason is a
// part of the expected log text.
struct FailingFeed {
    const char* name;
    std::function<void(FakeUpdateFeed& feed)> arrange;
    const char* reason;
};

// A feed that cannot be read finds nothing, shows nothing and is logged once, however often it fails; it is tried
// again an hour later, and logged again after it has worked once.
TEST_F(SoftwareUpdaterTest, FailingFeedsAreLoggedOnceAndRetriedHourly)
{
    const std::vector<FailingFeed> cases = {
        {"unreachable", [](FakeUpdateFeed& feed) { feed.stop(); }, "could not be fetched"},
        {"oversized",
         [](FakeUpdateFeed& feed) {
             // The release at the front is complete and newer than the running build, so finding
             // nothing shows that an oversized feed is not used in part.
             feed.setBody(FakeUpdateFeed::appcast({updaterRelease("512", "3.2")}) +
                          QByteArray(AppcastParser::maximumFeedBytes, ' '));
         },
         "larger than"},
        {"server error", [](FakeUpdateFeed& feed) { feed.setStatus(500); }, "status 500"},
        {"redirected to plain http",
         [](FakeUpdateFeed& feed) { feed.setRedirect(QUrl(QStringLiteral("http://example.org/f.xml"))); },
         "redirect of the feed is refused"},
        {"malformed", [](FakeUpdateFeed& feed) { feed.setBody("<rss><channel><item>"); }, "not well-formed"},
        {"silent", [](FakeUpdateFeed& feed) { feed.setHoldReplies(true); }, "did not arrive within 30 s"},
    };
    for (const FailingFeed& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUpdateFeed feed;
        // An update is on offer and the delegate allows showing it, so nothing being found or
        // opened is due to the failure alone.
        feed.setReleases({updaterRelease("512", "3.2")});
        c.arrange(feed);
        m_delegate.feed = feed.url().toString();
        m_delegate.allowShowing = true;
        m_delegate.found.clear();
        // The updater is new in each case, while the delegate is shared, which is why its found
        // list is cleared above and its cycles are compared with an earlier count.
        auto updater = makeUpdater();
        LogCapture log;

        EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::failed);
        const int cycles = m_delegate.cycles;
        // A minute before the retry is due no further cycle has ended; the next wait brings
        // exactly one.
        advanceFor(m_clock, SoftwareUpdater::retryInterval - 1min);
        EXPECT_EQ(m_delegate.cycles, cycles);
        ASSERT_TRUE(advanceUntil(m_clock, [&] { return m_delegate.cycles == cycles + 1; }));

        // Two checks have failed by now, the user's and the retry, yet each text appears once.
        EXPECT_EQ(log.count(QString::fromLatin1(c.reason)), 1);
        EXPECT_EQ(log.count(QStringLiteral("update check failed")), 1);
        EXPECT_TRUE(m_delegate.found.empty());
        EXPECT_TRUE(m_opened.isEmpty());

        // A good answer from the other feed ends the run of failures. The same broken feed after
        // that is news again and adds a second entry.
        m_delegate.feed = m_feed.url().toString();
        m_feed.setReleases({updaterRelease("500", "3.0")});
        EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::upToDate);
        m_delegate.feed = feed.url().toString();
        EXPECT_EQ(userCheck(*updater), SoftwareUpdater::Outcome::failed);
        EXPECT_EQ(log.count(QStringLiteral("update check failed")), 2) << "logged again after a success";
    }
}

// The user's check while a background one runs takes that one over: one request, and the user hears its outcome.
TEST_F(SoftwareUpdaterTest, UserCheckJoinsTheCheckUnderWay)
{
    setAutomaticChecks(false);
    m_feed.setReleases({updaterRelease("512", "3.2")});
    // Holding the reply keeps the background check open, so the user's check is sure to start in
    // the middle of it.
    m_feed.setHoldReplies(true);
    auto updater = makeUpdater();
    updater->checkForUpdatesInBackground();
    // Waits until the request has reached the server; a second request after this point would show
    // in the count at the end.
    ASSERT_TRUE(advanceUntil(m_clock, [&] { return m_feed.requestCount() == 1; }));
    EXPECT_TRUE(updater->isChecking());
    QSignalSpy finished(updater.get(), &SoftwareUpdater::userInitiatedCheckFinished);
    updater->checkForUpdates();
    m_feed.releaseHeld();
    ASSERT_TRUE(advanceUntil(m_clock, [&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished.first().first().value<SoftwareUpdater::Outcome>(), SoftwareUpdater::Outcome::updateFound);
    // The delegate does not allow showing here, so a check still treated as a background one would
    // have opened nothing.
    EXPECT_EQ(m_opened.size(), 1) << "shown as the user's check shows it";
    EXPECT_EQ(m_feed.requestCount(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
