/*
 * Drives a DevicePinger with a manual clock and a fake network, and checks what it reports, logs
 * and schedules when a light answers, falls silent or cannot be reached. A test writes its
 * preferences and network flags, builds and starts a pinger, then steps the clock until a
 * condition holds. Meanwhile the recording delegate notes the pinger's state at each callback and
 * the log capture keeps the lines. Both are then compared with exact counts, so preferences, flags
 * and capture have to be in place before the step they are meant to influence or observe.
 */
#include "devices/pinger/DevicePinger.h"

#include "devices/pinger/SocketAddress.h"
#include "platform/UserDefaults.h"
#include "tests/devices/pinger/FakeEchoClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceholderNames.h"
#include "tests/support/TableDefaultsStore.h"
#include "tests/support/timing/ClockedWait.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <netdb.h>

#include <cmath>
#include <numeric>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

using seconds = DevicePinger::Seconds;

// A delegate that follows reachability the way a light does and records every call.
class RecordingDelegate final : public DevicePingerDelegate {
public:
    enum class Kind { response, timedOut, error };
    struct Call {
        Kind kind;
        // Only a timeout carries a request number; responses and errors are recorded with 0.
        quint16 sequenceNumber;
        // The pinger's failure count read inside the callback, which already includes the failure
        // being reported.
        qint64 inARow;
        // Empty when the pinger has no interval at that moment, as before a start or after a stop.
        std::optional<DevicePinger::Seconds> sendInterval;
    };

    void pingerDidReceiveResponse(DevicePinger& pinger) override
    {
        record(Kind::response, pinger, 0);
        reachable = true;
    }
    void pingerTimedOut(DevicePinger& pinger, quint16 sequenceNumber) override
    {
        record(Kind::timedOut, pinger, sequenceNumber);
        reachable = false;
    }
    void pingerDidReceiveError(DevicePinger& pinger, const EchoClientError&) override
    {
        record(Kind::error, pinger, 0);
        reachable = false;
    }

    // Gives the failure counts in the order of the timeout reports, for comparison with range().
    // With a threshold of 3 and five failures the result is 3, 4, 5, so an early, missing or
    // repeated report changes the list.
    std::vector<qint64> timeoutCountsAtCalls() const
    {
        std::vector<qint64> counts;
        for (const Call& call : calls) {
            if (call.kind == Kind::timedOut) {
                counts.push_back(call.inARow);
            }
        }
        return counts;
    }
    int count(Kind kind) const
    {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [kind](const Call& c) { return c.kind == kind; }));
    }

    std::vector<Call> calls;
    bool reachable = false;

private:
    void record(Kind kind, const DevicePinger& pinger, quint16 sequenceNumber)
    {
        // Count and interval are copied now because the pinger goes on changing both after the
        // callback returns.
        calls.push_back({kind, sequenceNumber, pinger.pingTimeoutInARow(), pinger.sendPingInterval()});
    }
};

// Both ends are included: range(3, 5) gives 3, 4, 5. When last lies below first the size is held
// at 0, since a negative size would turn into a huge one in the cast to size_t.
std::vector<qint64> range(qint64 first, qint64 last)
{
    std::vector<qint64> values(static_cast<size_t>(std::max<qint64>(last - first + 1, 0)));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// A store with the shipped defaults and a manual clock. The fake network answers on the event loop; the
// waits move the clock a tenth of a second at every look, so the pinger's timers interleave with its answers.
class DevicePingerTest : public TableDefaultsStore {
protected:
    void set(const char* key, const QVariant& value) { m_defaults.store().setValue(QString::fromLatin1(key), value); }

    // The pinger uses the fixture's clock, network and delegate, so it must be destroyed before
    // the fixture; the tests keep it in a local variable for that reason. Preferences and m_name
    // have to be set before the call if they are to count from the start.
    std::unique_ptr<DevicePinger> makePinger(std::optional<QString> hostName = QStringLiteral("light1.local"),
                                             std::optional<QByteArray> hostAddress = std::nullopt)
    {
        auto pinger =
            std::make_unique<DevicePinger>(m_name, hostName, hostAddress, m_clock, m_preferences, m_network.factory());
        pinger->setDelegate(&m_delegate);
        return pinger;
    }

    // A started pinger whose light has answered once.
    std::unique_ptr<DevicePinger> startAnsweredPinger()
    {
        auto pinger = makePinger();
        pinger->start();
        // EXPECT is needed here because a fatal ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(waitFor([&] { return m_delegate.reachable; })) << "the light never answered";
        EXPECT_EQ(pinger->pingTimeoutInARow(), 0);
        return pinger;
    }

    // The step is how far the clock moves between two looks at the condition. A larger one gets
    // through long pauses in fewer looks but sees the moment of a change less exactly. The result
    // has to be checked, as the condition may not have come true.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds step = 100ms)
    {
        return advanceUntil(m_clock, condition, step);
    }

    // The light's name in the log.
    QString m_name = QStringLiteral("Light 1");
    ManualClock m_clock;
    FakeNetwork m_network;
    RecordingDelegate m_delegate;
};

// Threshold ------------------------------------------------------------------------------------------------------

struct ThresholdCase {
    // Becomes the suffix of the generated test's name, so it must be unique in its suite and made
    // of letters and digits.
    const char* name;
    qint64 threshold;
    // Requests fail by not being answered, or by not going out at all.
    bool sendFails;
};

// Adds only the parameter interface, because the fixture already brings in the ::testing::Test
// base and TestWithParam would bring in a second one.
class DevicePingerThresholdTest : public DevicePingerTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DevicePingerThresholdTest, ReachableThenUnreachableAtTheThresholdThenReachableAgain)
{
    // The slow-down threshold of 100 lies far above the 17 failures that the largest case waits
    // for (15 + 2), so the ping interval stays out of this test.
    const ThresholdCase& c = GetParam();
    set("pingTimeoutInARowThreshold", c.threshold);
    set("slowDownPingIntervalThreshold", 100);
    LogCapture capture;
    auto pinger = startAnsweredPinger();

    // The light falls silent: only the failure that reaches the threshold, and every one after it, is reported.
    m_network.answering = false;
    m_network.sendFails = c.sendFails;
    // Going two past the threshold shows that reports continue after the first one: threshold 3
    // waits for 5 failures and expects reports at 3, 4 and 5.
    const qint64 failures = c.threshold + 2;
    ASSERT_TRUE(waitFor([&] { return pinger->pingTimeoutInARow() >= failures; }));
    EXPECT_FALSE(m_delegate.reachable);
    // The upper end is read from the pinger and not taken from failures, because the count may
    // have passed that number by the time the wait ends.
    EXPECT_EQ(m_delegate.timeoutCountsAtCalls(), range(c.threshold, pinger->pingTimeoutInARow()));
    const QString failureLine = c.sendFails ? QStringLiteral("send failed (") : QStringLiteral("timed out time=");
    // Failures below the threshold are logged too, although the delegate does not hear of them, so
    // the lines are compared with the full number of failures.
    EXPECT_GE(capture.count(QStringLiteral("ping to Light 1 #")), failures);
    EXPECT_GE(capture.count(failureLine), failures);

    // It answers again: the count starts from zero, and the next silence again waits for the threshold.
    m_network.answering = true;
    m_network.sendFails = false;
    // reachable was false just above, so this wait can only end with a new response.
    ASSERT_TRUE(waitFor([&] { return m_delegate.reachable; }));
    EXPECT_EQ(pinger->pingTimeoutInARow(), 0);
    // Drops the reports of the first silence, so the list below holds those of the second one
    // alone.
    m_delegate.calls.clear();
    m_network.answering = false;
    ASSERT_TRUE(waitFor([&] { return pinger->pingTimeoutInARow() >= c.threshold; }));
    EXPECT_EQ(m_delegate.timeoutCountsAtCalls(), range(c.threshold, pinger->pingTimeoutInARow()));
    // A lost request arrives as a timeout; the error callback belongs to a client that failed as a
    // whole. The list was cleared above, so this covers the second silence.
    EXPECT_EQ(m_delegate.count(RecordingDelegate::Kind::error), 0);
}

// 1 and 15 are the two ends of the range that the pinger accepts for this threshold; 3 is tried
// with both ways of failing.
INSTANTIATE_TEST_SUITE_P(Failures, DevicePingerThresholdTest,
                         ::testing::Values(ThresholdCase{"timeoutsThreshold1", 1, false},
                                           ThresholdCase{"timeoutsThreshold3", 3, false},
                                           ThresholdCase{"sendFailuresThreshold3", 3, true},
                                           ThresholdCase{"timeoutsThreshold15", 15, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePingerTest, TimeoutLineNamesTheRequestAndTheFailuresBeforeIt)
{
    set("pingTimeout", 2.0);
    m_network.answering = false;
    m_network.firstSequenceNumber = 41;
    LogCapture capture;
    auto pinger = makePinger(QStringLiteral("light1.local"),
                             SocketAddress::fromHostAddress(QHostAddress(QStringLiteral("127.0.0.5"))));
    pinger->start();

    // The loop below reads two timeout lines, so two failures have to happen first.
    ASSERT_TRUE(waitFor([&] { return pinger->pingTimeoutInARow() >= 2; }));
    std::vector<QString> lines;
    for (const LogCapture::Line& line : capture.lines()) {
        if (line.message.contains(QStringLiteral("timed out time="))) {
            EXPECT_EQ(line.category, LogCategory::General);
            EXPECT_EQ(line.level, LogLevel::Info);
            lines.push_back(line.message);
        }
    }
    ASSERT_GE(lines.size(), 2U);
    // The start is left open because the log puts its own prefix before " - ", while the end is
    // anchored so that nothing may follow the count. The dots of the address are escaped to match
    // only dots.
    const QRegularExpression pattern(QStringLiteral(
        R"( - ping to Light 1 \(127\.0\.0\.5\) #(\d+) timed out time=(\d+\.\d{3}) ms \((\d+) in a row\)$)"));
    // One below firstSequenceNumber, so that the first request, 41, passes the strict comparison.
    int previousSequenceNumber = 40;
    for (size_t index = 0; index < 2; ++index) {
        const QRegularExpressionMatch match = pattern.match(lines[index]);
        ASSERT_TRUE(match.hasMatch()) << lines[index].toStdString();
        // On a busy machine the next request may leave before a timeout fires; that request then replaces it.
        const int sequenceNumber = match.captured(1).toInt();
        EXPECT_GT(sequenceNumber, previousSequenceNumber);
        previousSequenceNumber = sequenceNumber;
        // The number in brackets counts the failures before this one: the first line says 0 and
        // the second says 1.
        EXPECT_EQ(match.captured(3).toInt(), static_cast<int>(index));
        // A request times out a pingTimeout (2 s here) after it went out.
        EXPECT_GE(match.captured(2).toDouble(), 1900.0);
    }
}

// Slowed-down interval -------------------------------------------------------------------------------------------

struct IntervalCase {
    const char* name;
    qint64 threshold;
    qint64 slowDownThreshold;
    // Expected outcome: the interval grows only if the slow-down threshold is greater than the
    // timeout threshold, as 5 is above 3; with 3 or 2 it stays as it is.
    bool slowsDown;
};

class DevicePingerIntervalTest : public DevicePingerTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(DevicePingerIntervalTest, SlowsDownAfterMoreThanTheSlowDownThresholdAndSpeedsUpAtTheFirstReply)
{
    const IntervalCase& c = GetParam();
    set("pingTimeoutInARowThreshold", c.threshold);
    set("slowDownPingIntervalThreshold", c.slowDownThreshold);
    set("pingTimeout", 1.5);
    LogCapture capture;
    auto pinger = startAnsweredPinger();
    EXPECT_EQ(pinger->sendPingInterval(), seconds(3.0));

    m_network.answering = false;
    // Two past the larger threshold: with 5 and 3 this waits for failure 7. Failure 6 is the first
    // beyond 5 and triggers the change, so failure 7 is the first that can be reported with the
    // long interval.
    const qint64 failures = std::max(c.slowDownThreshold, c.threshold) + 2;
    ASSERT_TRUE(waitFor([&] { return pinger->pingTimeoutInARow() >= failures; }));

    const QString slowDown = QStringLiteral("will change ping interval from 3.0s to 12.0s");
    // Exactly one line, although failures go on after the change: the interval is lengthened once
    // and not at each further timeout.
    EXPECT_EQ(capture.count(slowDown), c.slowsDown ? 1 : 0);
    EXPECT_EQ(pinger->sendPingInterval(), seconds(c.slowsDown ? 12.0 : 3.0));
    // The change follows the report of the failure that passed the slow-down threshold, so the reports up to that
    // one still saw the short interval.
    for (const RecordingDelegate::Call& call : m_delegate.calls) {
        if (call.kind == RecordingDelegate::Kind::timedOut) {
            // With a slow-down threshold of 5, reports 3 to 6 must show 3.0 s, and 12.0 s is due
            // from report 7 on.
            const bool slowedBefore = c.slowsDown && call.inARow > c.slowDownThreshold + 1;
            EXPECT_EQ(call.sendInterval, seconds(slowedBefore ? 12.0 : 3.0)) << "at failure " << call.inARow;
        }
    }

    m_network.answering = true;
    // The first response is enough to bring the short interval back; no run of good replies is
    // needed.
    ASSERT_TRUE(waitFor([&] { return m_delegate.reachable; }));
    EXPECT_EQ(pinger->sendPingInterval(), seconds(3.0));
    EXPECT_EQ(capture.count(QStringLiteral("will change ping interval from 12.0s to 3.0s")), c.slowsDown ? 1 : 0);
    // Counting the common part of both lines rules out a change to some third interval.
    EXPECT_EQ(capture.count(QStringLiteral("will change ping interval")), c.slowsDown ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, DevicePingerIntervalTest,
                         ::testing::Values(IntervalCase{"aboveThreshold", 3, 5, true},
                                           IntervalCase{"equalToThreshold", 3, 3, false},
                                           IntervalCase{"belowThreshold", 3, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Payload ----------------------------------------------------------------------------------------------------------

struct PayloadCase {
    const char* name;
    bool minimize;
    quint16 nextSequenceNumber;
    // Empty means that the pinger hands over no payload and leaves the choice to the client.
    std::optional<QByteArray> payload;
};

class DevicePingerPayloadTest : public DevicePingerTest, public ::testing::WithParamInterface<PayloadCase> {};

// With the short payload on, request 1042 gives 1042 % 1000 = 42, padded to 00000042, and the
// largest number, 65535, gives 00000535. The length is thus the same for any sequence number.
TEST_P(DevicePingerPayloadTest, ShortPayloadIsTheSequenceNumberModulo1000InEightDigits)
{
    const PayloadCase& c = GetParam();
    set("minimizePingPayload", c.minimize);
    // The fake client copies this number when it is constructed, so it has to be set before a
    // client is made.
    m_network.firstSequenceNumber = c.nextSequenceNumber;
    auto pinger = makePinger();
    pinger->start();

    ASSERT_TRUE(waitFor([&] { return !m_network.payloads.empty(); }));
    // Only the first payload belongs to the configured number; later requests count on from it.
    EXPECT_EQ(m_network.payloads.front(), c.payload);
}

INSTANTIATE_TEST_SUITE_P(Payloads, DevicePingerPayloadTest,
                         ::testing::Values(PayloadCase{"minimized1042", true, 1042, QByteArrayLiteral("00000042")},
                                           PayloadCase{"minimized7", true, 7, QByteArrayLiteral("00000007")},
                                           PayloadCase{"minimizedLargest", true, 65535, QByteArrayLiteral("00000535")},
                                           PayloadCase{"clientsDefault", false, 1042, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Validation of the user defaults ------------------------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    // Both settings are variants so that a case can also store text, as a user defaults store may
    // hold a value of the wrong type.
    QVariant pingTimeout;
    QVariant threshold;
    double validTimeout;
    qint64 validThreshold;
    // The expected log texts in order, without the prefix that ends in " - ".
    std::vector<const char*> lines;
};

class DevicePingerValidationTest : public DevicePingerTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(DevicePingerValidationTest, OutOfRangeValuesAreLoggedAndResetAtStart)
{
    const ValidationCase& c = GetParam();
    set("pingTimeout", c.pingTimeout);
    set("pingTimeoutInARowThreshold", c.threshold);
    LogCapture capture;
    auto pinger = makePinger();

    // Read as they are; checked only when the pinger starts.
    const double raw = m_defaults.store().doubleValue(QStringLiteral("pingTimeout"));
    // NaN is not equal to itself, so the notANumber case needs the second half of the condition.
    EXPECT_TRUE(pinger->pingTimeout().count() == raw || (std::isnan(raw) && std::isnan(pinger->pingTimeout().count())));
    EXPECT_EQ(pinger->pingTimeoutInARowThreshold(),
              m_defaults.store().integerValue(QStringLiteral("pingTimeoutInARowThreshold")));
    // Building the pinger and reading both settings must log nothing, even with values out of
    // range.
    EXPECT_TRUE(capture.lines().empty());

    pinger->start();
    EXPECT_EQ(pinger->pingTimeout(), seconds(c.validTimeout));
    EXPECT_EQ(pinger->pingTimeoutInARowThreshold(), c.validThreshold);
    std::vector<QString> logged;
    for (const LogCapture::Line& line : capture.lines()) {
        // The loop looks at all captured lines, so anything else logged by start() would also fail
        // the test.
        EXPECT_EQ(line.category, LogCategory::General);
        EXPECT_EQ(line.level, LogLevel::Error);
        // Cuts the prefix off; the 3 is the length of " - ".
        logged.push_back(line.message.mid(line.message.indexOf(QStringLiteral(" - ")) + 3));
    }
    std::vector<QString> expected;
    for (const char* line : c.lines) {
        expected.push_back(QString::fromLatin1(line));
    }
    EXPECT_EQ(logged, expected);

    // Checked again at every start, so a reset value stays reset without further lines.
    capture.clear();
    pinger->start();
    EXPECT_TRUE(capture.lines().empty());
}

// Both ends of each range are allowed, and each setting is judged on its own: with -4 the
// threshold is reset while the timeout of 2.5 stays. The check uses the stored value and the text
// a rounded one, so 0.05 is refused yet printed as 0.1. Text that is no number reads as 0 and is
// reset like a zero.
INSTANTIATE_TEST_SUITE_P(
    Values, DevicePingerValidationTest,
    ::testing::Values(
        ValidationCase{"defaults", 1.0, 3, 1.0, 3, {}}, ValidationCase{"lowestAllowed", 0.1, 1, 0.1, 1, {}},
        ValidationCase{"highestAllowed", 60.0, 15, 60.0, 15, {}},
        ValidationCase{"zero",
                       0.0,
                       0,
                       1.0,
                       3,
                       {"ping timeout 0.0 not in range 0.1 - 60.0, resetting to 1.0",
                        "ping timeouts in a row 0 not in range 1 - 15, resetting to 3"}},
        ValidationCase{"belowLowest", 0.05, 3, 1.0, 3, {"ping timeout 0.1 not in range 0.1 - 60.0, resetting to 1.0"}},
        ValidationCase{"aboveHighest",
                       120.0,
                       16,
                       1.0,
                       3,
                       {"ping timeout 120.0 not in range 0.1 - 60.0, resetting to 1.0",
                        "ping timeouts in a row 16 not in range 1 - 15, resetting to 3"}},
        ValidationCase{
            "negativeThreshold", 2.5, -4, 2.5, 3, {"ping timeouts in a row -4 not in range 1 - 15, resetting to 3"}},
        ValidationCase{
            "notANumber", std::nan(""), 3, 1.0, 3, {"ping timeout nan not in range 0.1 - 60.0, resetting to 1.0"}},
        ValidationCase{"text",
                       QStringLiteral("soon"),
                       QStringLiteral("many"),
                       1.0,
                       3,
                       {"ping timeout 0.0 not in range 0.1 - 60.0, resetting to 1.0",
                        "ping timeouts in a row 0 not in range 1 - 15, resetting to 3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePingerTest, WithoutHostNameStartDoesNothing)
{
    set("pingTimeout", 0.0);
    LogCapture capture;
    auto pinger = makePinger(std::nullopt);
    pinger->start();
    // Longer than the first restart pause of 2 s, so a start that was merely delayed would show up
    // below.
    advanceFor(m_clock, 5s);

    EXPECT_EQ(m_network.clientsMade, 0);
    EXPECT_TRUE(m_delegate.calls.empty());
    // The timeout of 0.0 set above would log a line if start() got as far as checking it.
    EXPECT_TRUE(capture.lines().empty()) << "not even the timeout is checked";
    EXPECT_EQ(pinger->sendPingInterval(), std::nullopt);
}

// Failure and restart ----------------------------------------------------------------------------------------------

TEST_F(DevicePingerTest, FailedClientIsReportedAndRestartedWithGrowingPauses)
{
    // Three clients fail and the fourth starts, hence four clients made and three errors below:
    // each attempt uses a new client.
    m_network.failingStarts = 3;
    LogCapture capture;
    auto pinger = makePinger();
    pinger->start();

    ASSERT_TRUE(waitFor([&] { return m_delegate.reachable; }));
    EXPECT_EQ(m_network.clientsMade, 4);
    EXPECT_EQ(m_delegate.count(RecordingDelegate::Kind::error), 3);
    // The fake reports "Host not found", but for a failed lookup the line carries the resolver's
    // own text for the error code.
    EXPECT_EQ(capture.count(QStringLiteral("ping to Light 1 failed: Name or service not known")), 3);
    // The pause doubles with each failure in a row: 2, 4, then 8 seconds.
    EXPECT_EQ(capture.count(QStringLiteral("ping to Light 1 will start again in 2.0s")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("ping to Light 1 will start again in 4.0s")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("ping to Light 1 will start again in 8.0s")), 1);

    // A client that started resets the pause: its failure waits the first pause again.
    capture.clear();
    // Emitted directly and not through the event loop, so the pinger has handled the failure when
    // this line returns and the checks below need no wait. The error has no separate reason, so
    // its message, "socket", is what gets logged.
    emit m_network.current->didFail({EchoClientError::Domain::system, ENOBUFS, QStringLiteral("socket"), {}});
    EXPECT_FALSE(m_delegate.reachable);
    EXPECT_EQ(pinger->sendPingInterval(), std::nullopt) << "stopped right after the report";
    EXPECT_EQ(capture.count(QStringLiteral("ping to Light 1 failed: socket")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("will start again in 2.0s")), 1);
    ASSERT_TRUE(waitFor([&] { return m_delegate.reachable; }));
    // The four clients from before and the one made by this restart.
    EXPECT_EQ(m_network.clientsMade, 5);
}

TEST_F(DevicePingerTest, PausesStopGrowingAtOneMinute)
{
    // Far more than the seven failures this test needs, so no client starts and resets the pause.
    m_network.failingStarts = 1000;
    LogCapture capture;
    auto pinger = makePinger();
    pinger->start();

    // The second 60-second line comes with the seventh failure, after 2 + 4 + 8 + 16 + 32 + 60 =
    // 122 seconds of clock time, which is why the step is a whole second. Waiting for two such
    // lines shows that the pause stays at the limit.
    ASSERT_TRUE(waitFor([&] { return capture.count(QStringLiteral("will start again in 60.0s")) >= 2; }, 1s));
    for (const char* pause : {"2.0s", "4.0s", "8.0s", "16.0s", "32.0s"}) {
        EXPECT_EQ(capture.count(QStringLiteral("will start again in ") + QLatin1String(pause)), 1) << pause;
    }
    // 64 seconds would be the next doubling after 32.
    EXPECT_EQ(capture.count(QStringLiteral("will start again in 64.0s")), 0);
}

TEST_F(DevicePingerTest, StopCancelsThePendingRestart)
{
    m_network.failingStarts = 1;
    auto pinger = makePinger();
    pinger->start();
    // Waits until the failure is reported, so that a restart is pending when stop() is called.
    ASSERT_TRUE(waitFor([&] { return m_delegate.count(RecordingDelegate::Kind::error) == 1; }));

    pinger->stop();
    advanceFor(m_clock, 10s); // five times the first pause

    // A restart that survived stop() would make a second client and add a response to the one
    // recorded error.
    EXPECT_EQ(m_network.clientsMade, 1);
    EXPECT_EQ(m_delegate.calls.size(), 1U);
}

TEST_F(DevicePingerTest, DelegateThatIsGoneHearsNothing)
{
    // A light is a QObject; the pinger holds it weakly.
    class ObjectDelegate final : public QObject, public DevicePingerDelegate {
    public:
        void pingerDidReceiveResponse(DevicePinger&) override { ADD_FAILURE() << "delegate is gone"; }
        void pingerTimedOut(DevicePinger&, quint16) override { ADD_FAILURE() << "delegate is gone"; }
        void pingerDidReceiveError(DevicePinger&, const EchoClientError&) override { ADD_FAILURE() << "gone"; }
    };
    auto delegate = std::make_unique<ObjectDelegate>();
    auto pinger = makePinger();
    // Replaces the fixture's delegate, which makePinger() has already set.
    pinger->setDelegate(delegate.get());
    EXPECT_EQ(pinger->delegate(), delegate.get());
    // Destroyed while the pinger still lives, and before the start, so each callback from here on
    // would have to go through the weak reference.
    delegate.reset();
    EXPECT_EQ(pinger->delegate(), nullptr);

    pinger->start();
    // The network answers, so by the second request the first reply has had time to arrive and the
    // pinger has had something to report.
    ASSERT_TRUE(waitFor([&] { return m_network.payloads.size() >= 2; }));
}

// Texts --------------------------------------------------------------------------------------------------------------

TEST_F(DevicePingerTest, DisplayNameShowsTheNumericAddress)
{
    struct Case {
        std::optional<QByteArray> address;
        QString displayName;
    };
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("Light 1")},
        {SocketAddress::fromHostAddress(QHostAddress(QStringLiteral("127.0.0.5"))),
         QStringLiteral("Light 1 (127.0.0.5)")},
        {SocketAddress::fromHostAddress(QHostAddress(QStringLiteral("fd00::1:2"))),
         QStringLiteral("Light 1 (fd00::1:2)")},
        // Bytes that are no socket address show no address rather than garbage.
        {QByteArrayLiteral("\x02"), QStringLiteral("Light 1 ()")},
    };
    for (const Case& c : cases) {
        // This pinger is never started, so it gets no fake client factory; the display name is
        // made from the name and the address alone.
        const DevicePinger pinger(QStringLiteral("Light 1"), QStringLiteral("light1.local"), c.address, m_clock,
                                  m_preferences);
        EXPECT_EQ(pinger.displayName(), c.displayName);
    }
}

TEST_F(DevicePingerTest, ShortErrorDescriptionPrefersTheResolversMessage)
{
    using Domain = EchoClientError::Domain;
    struct Case {
        EchoClientError error;
        QString text;
    };
    // For a failed lookup the resolver's text for the code wins, even over a given reason, and
    // code 0 falls back to the message. Other errors show their reason, or the message if there is
    // none; the system case with EAI_NONAME shows that the code is consulted for lookups only.
    // Expected texts come from gai_strerror because its wording differs between platforms.
    const std::vector<Case> cases = {
        {{Domain::hostLookup, EAI_NONAME, QStringLiteral("Host not found"), QStringLiteral("reason")},
         QString::fromLocal8Bit(gai_strerror(EAI_NONAME))},
        {{Domain::hostLookup, EAI_AGAIN, QStringLiteral("Host not found"), std::nullopt},
         QString::fromLocal8Bit(gai_strerror(EAI_AGAIN))},
        {{Domain::hostLookup, 0, QStringLiteral("Unknown error"), std::nullopt}, QStringLiteral("Unknown error")},
        {{Domain::system, EAI_NONAME, QStringLiteral("could not send"), QStringLiteral("No buffer space available")},
         QStringLiteral("No buffer space available")},
        {{Domain::system, EPERM, QStringLiteral("could not open an ICMP socket"), std::nullopt},
         QStringLiteral("could not open an ICMP socket")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DevicePinger::shortErrorDescription(c.error), c.text);
    }
}

// The failure lines name the light as it is named, whatever its name holds, with the count after it.
TEST_F(DevicePingerTest, FailureLinesNameTheLightAsItIs)
{
    for (const bool sendFails : {false, true}) {
        for (const QString& name : placeholderNames()) {
            SCOPED_TRACE(name.toStdString() + (sendFails ? " send fails" : " times out"));
            // makePinger() reads m_name, so the name has to be set before it is called.
            m_name = name;
            m_network.answering = false;
            m_network.sendFails = sendFails;
            // A new capture for each round keeps the lines of earlier names out of the counts.
            LogCapture capture;
            auto pinger = makePinger();
            pinger->start();
            ASSERT_TRUE(waitFor([&] { return pinger->pingTimeoutInARow() >= 2; }));
            const QString failure = sendFails ? QStringLiteral(" send failed (") : QStringLiteral(" timed out time=");
            // The " #" after the name makes sure that the name is followed directly by the request
            // number, with nothing replaced or added in between.
            EXPECT_GE(capture.count(QStringLiteral("ping to ") + name + QStringLiteral(" #")), 2);
            EXPECT_GE(capture.count(failure), 2);
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
