#include "telemetry/analytics/BatchSender.h"
#include "telemetry/analytics/HTTPTransport.h"
#include "telemetry/analytics/TelemetryStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ingestion/FakeIngestionServer.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/telemetry/analytics/AnalyticsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Passes batches on to the real transport and keeps their sizes.
class RecordingTransport final : public Transport {
public:
    explicit RecordingTransport(std::shared_ptr<Transport> inner) : m_inner(std::move(inner)) {}

    std::optional<TrackingError> send(const std::vector<StoredEvent>& events,
                                      const std::function<bool()>& shouldGiveUp) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_batchSizes.push_back(events.size());
        }
        return m_inner->send(events, shouldGiveUp);
    }
    std::vector<std::size_t> batchSizes()
    {
        const std::lock_guard lock(m_mutex);
        return m_batchSizes;
    }

private:
    std::shared_ptr<Transport> m_inner;
    std::mutex m_mutex;
    std::vector<std::size_t> m_batchSizes;
};

// The test's clock as the transport sees it, counting how often the transport has looked at it: a look after the
// request has arrived tells the test that the transport has taken note of its last sent byte.
class ReadCountingClock final : public Clock {
public:
    explicit ReadCountingClock(ManualClock& inner) : m_inner(inner) {}

    TimePoint now() const override
    {
        ++m_reads;
        return m_inner.now();
    }
    std::unique_ptr<Timer> createTimer(Timer::Mode mode, Qt::TimerType type) override
    {
        return m_inner.createTimer(mode, type);
    }
    void singleShot(Milliseconds delay, const QObject* context, std::function<void()> function) override
    {
        m_inner.singleShot(delay, context, std::move(function));
    }
    bool waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& predicate) const override
    {
        return m_inner.waitUntil(condition, lock, deadline, predicate);
    }

    int reads() const { return m_reads; }

private:
    ManualClock& m_inner;
    mutable std::atomic<int> m_reads{0};
};

class DeliveryTest : public testing::Test {
protected:
    std::optional<TrackingError> send(const std::vector<StoredEvent>& events)
    {
        return onWorkerPumping(worker, [&] { return transport->send(events, [] { return false; }); });
    }

    QStringList receivedNames() const
    {
        QStringList names;
        for (const auto& event : server.received()) {
            names.append(event.eventName);
        }
        return names;
    }

    FakeIngestionServer server;
    ManualClock clock;
    ReadCountingClock transportClock{clock};
    TelemetryWorker worker{clock};
    std::shared_ptr<HTTPTransport> transport = std::make_shared<HTTPTransport>(
        transportClock, QUrl(server.url()), FakeIngestionServer::apiKey, FakeIngestionServer::secret, 5s);
};

TEST_F(DeliveryTest, EveryRequestIsSignedAndFormedAsTheBackendChecksIt)
{
    const StoredEvent first =
        storedEvent(QStringLiteral("first"), 1000.5,
                    {{QStringLiteral("b"), 1}, {QStringLiteral("$a"), PropertyValue::array({1.257, "x"})}});
    const StoredEvent second = storedEvent(QStringLiteral("second"), 1001.0);
    EXPECT_FALSE(send({first, second}));
    EXPECT_EQ(receivedNames(), texts({"first", "second"}));
    EXPECT_EQ(server.acceptedInsertIds(), (QStringList{first.insertId, second.insertId}));
    EXPECT_EQ(server.received()[0].properties["$time"], 1000500);
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeliveryTest, OnlyTwoHundredsAcceptAnEvent)
{
    const struct {
        int status;
        bool accepted;
    } cases[] = {{200, true}, {204, true}, {299, true}, {300, false}, {304, false}, {404, false}, {500, false}};
    for (const auto& testCase : cases) {
        server.queueReply({testCase.status, {}});
        EXPECT_EQ(!send({storedEvent(QStringLiteral("one"), 1.0)}).has_value(), testCase.accepted) << testCase.status;
    }
}

TEST_F(DeliveryTest, AFailedEventEndsTheBatchAndIsLoggedWithoutItsContent)
{
    LogCapture log;
    server.queueReply({200, {}});
    server.queueReply({500, QByteArrayLiteral("oops")});
    const std::vector<StoredEvent> batch{
        storedEvent(QStringLiteral("one"), 1.0),
        storedEvent(QStringLiteral("two"), 2.0, {{QStringLiteral("private_note"), QStringLiteral("kitchen lamp")}}),
        storedEvent(QStringLiteral("three"), 3.0)};
    const std::optional<TrackingError> error = send(batch);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), TrackingError::Case::transportFailed);
    EXPECT_TRUE(error->errorDescription().contains(QStringLiteral("HTTP error 500: oops")));
    EXPECT_EQ(receivedNames(), texts({"one", "two"}));

    EXPECT_EQ(log.count(QStringLiteral("Failed to send event 'two' (insert id ") + batch[1].insertId +
                        QStringLiteral("): HTTP 500: oops")),
              1);
    for (const auto& line : log.lines()) {
        EXPECT_FALSE(line.message.contains(QStringLiteral("kitchen lamp"))) << line.message.toStdString();
        EXPECT_FALSE(line.message.contains(QStringLiteral("test-secret"))) << line.message.toStdString();
    }
}

TEST_F(DeliveryTest, AServiceSilentForTheTimeoutIsGivenUpOn)
{
    LogCapture log;
    server.setStalled(true);
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::optional<TrackingError> error;
    worker.post([&] {
        error = transport->send({storedEvent(QStringLiteral("one"), 1.0)}, [&abandoned] { return abandoned.load(); });
        done = true;
    });
    // The request has left; from here on the service sends nothing. Five seconds of that are enough, well before
    // the exchange's whole limit of ten. The transport notes its last sent byte and then looks at the time before
    // every wait: two looks after the arrival mean the note is taken, so that the five seconds count from it.
    EXPECT_TRUE(waitUntil([this] { return server.received().size() == 1; }));
    const int readsAtArrival = transportClock.reads();
    EXPECT_TRUE(waitUntil([&] { return transportClock.reads() >= readsAtArrival + 2; }));
    clock.advance(5s);
    const bool gaveUpByItself = waitUntil([&done] { return done.load(); });
    // A transport that would wait on is let go, so that the case ends either way.
    abandoned = true;
    ASSERT_TRUE(waitUntil([&done] { return done.load(); }));
    EXPECT_TRUE(gaveUpByItself);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), TrackingError::Case::transportFailed);
    EXPECT_EQ(log.count(QStringLiteral(": no reply, while waiting for the reply")), 1);
}

// The log tells a service that is not there from one that took the request and went without answering.
TEST_F(DeliveryTest, ARequestWithoutAReplyIsLoggedWithHowFarItGot)
{
    LogCapture log;
    server.setDown(true);
    EXPECT_TRUE(send({storedEvent(QStringLiteral("one"), 1.0)}));
    EXPECT_EQ(log.count(QStringLiteral(": no reply, while connecting (Connection refused)")), 1);

    server.setDown(false);
    server.setStalled(true);
    std::atomic<bool> done{false};
    worker.post([&] {
        transport->send({storedEvent(QStringLiteral("two"), 1.0)}, [] { return false; });
        done = true;
    });
    ASSERT_TRUE(waitUntil([this] { return server.received().size() == 1; }));
    server.setDown(true);
    ASSERT_TRUE(waitUntil([&done] { return done.load(); }));
    EXPECT_EQ(log.count(QStringLiteral(": no reply, while waiting for the reply (")), 1)
        << log.lines().back().message.toStdString();
}

TEST_F(DeliveryTest, TextThatIsNotValidUtf8IsReplacedAndSent)
{
    const QString broken = QString::fromUtf8("lamp \xff\xfe") + QChar(0xD800);
    EXPECT_FALSE(send({storedEvent(QStringLiteral("named"), 1.0, {{QStringLiteral("name"), broken}})}));
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QString::fromStdString(server.received()[0].properties["name"].get<std::string>())
                    .startsWith(QStringLiteral("lamp ")));
}

class BatchSenderTest : public DeliveryTest {
protected:
    void SetUp() override
    {
        sender = onWorker(worker, [this] {
            return std::make_unique<BatchSender>(recording, store, worker, 50, 30s, false, [] { return false; });
        });
    }
    void TearDown() override
    {
        // A periodic send may still be talking to the server this thread serves.
        onWorkerPumping(worker, [this] { sender.reset(); });
        worker.shutDown();
    }
    void store120()
    {
        onWorker(worker, [this] {
            for (int index = 0; index < 120; ++index) {
                store.addEvent(storedEvent(QString::number(index), 1000.0 + index));
            }
        });
    }
    // Until the delivery has ended; the server answers meanwhile.
    void flush()
    {
        std::atomic<bool> done{false};
        onWorker(worker, [this, &done] { sender->flush([&done] { done = true; }); });
        ASSERT_TRUE(waitUntil([&done] { return done.load(); }));
    }
    qint64 stored()
    {
        return onWorker(worker, [this] { return store.eventCount(); });
    }

    std::shared_ptr<RecordingTransport> recording = std::make_shared<RecordingTransport>(transport);
    TelemetryStore store{QString(), 1000};
    std::unique_ptr<BatchSender> sender;
};

TEST_F(BatchSenderTest, OneFlushSendsTheQueueInBatchesOldestFirst)
{
    store120();
    flush();
    EXPECT_EQ(recording->batchSizes(), (std::vector<std::size_t>{50, 50, 20}));
    EXPECT_EQ(server.received().size(), 120);
    EXPECT_EQ(server.received().front().eventName, QStringLiteral("0"));
    EXPECT_EQ(server.received().back().eventName, QStringLiteral("119"));
    EXPECT_EQ(stored(), 0);
}

TEST_F(BatchSenderTest, AFailedBatchStaysAndBacksOffOnTheClock)
{
    LogCapture log;
    store120();
    qsizetype requests = 0;
    const std::chrono::seconds steps[] = {2s, 4s, 8s, 16s, 32s, 64s, 128s, 256s, 256s};
    for (std::size_t attempt = 0; attempt < std::size(steps); ++attempt) {
        server.queueReply({500, QByteArrayLiteral("down")});
        flush();
        EXPECT_EQ(server.received().size(), ++requests) << "attempt " << attempt + 1;
        EXPECT_EQ(
            log.count(QStringLiteral("(attempt %1). Will retry in %2s.").arg(attempt + 1).arg(steps[attempt].count())),
            1);
        clock.advance(steps[attempt] - 500ms);
        flush();
        EXPECT_EQ(server.received().size(), requests) << "flushed inside the back-off after attempt " << attempt + 1;
        clock.advance(500ms);
    }
    EXPECT_EQ(stored(), 120);
    flush();
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(log.count(QStringLiteral("Send succeeded after 9 consecutive failures")), 1);
}

// The program sends each event as it comes: a failed one is sent again when the back-off ends, as the log says, not
// only when a next event comes or the periodic delivery runs; not sooner, and not after the sender stopped.
TEST_F(BatchSenderTest, AFailedDeliveryIsRetriedWhenItsBackOffEnds)
{
    onWorkerPumping(worker, [this] {
        sender = std::make_unique<BatchSender>(recording, store, worker, 50, 30s, true, [] { return false; });
    });
    const auto deliveryStartedAfter = [this](std::chrono::milliseconds span) {
        // A task of the test's, due with the span, runs after every task of the sender due before it.
        const qsizetype before = server.received().size();
        std::atomic<bool> reached{false};
        worker.postAt(clock.now() + span, [&reached] { reached = true; });
        clock.advance(span);
        EXPECT_TRUE(waitUntil([&reached] { return reached.load(); }));
        return onWorker(worker, [this] { return sender->isFlushing(); }) || server.received().size() > before;
    };
    server.queueReply({500, QByteArrayLiteral("down")});
    onWorker(worker, [this] { sender->queue(storedEvent(QStringLiteral("first"), 1.0)); });
    ASSERT_TRUE(waitUntil([this] { return onWorker(worker, [this] { return sender->consecutiveFailures(); }) == 1; }));

    EXPECT_FALSE(deliveryStartedAfter(BatchSender::backoff(1) - 1ms));
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([this] { return stored() == 0; })) << "retried when the back-off ended";
    ASSERT_EQ(server.received().size(), 2);
    EXPECT_EQ(server.received().last().eventName, QStringLiteral("first"));
    EXPECT_EQ(server.received().last().status, 200);

    // Stopped, a sender does not retry.
    server.queueReply({500, QByteArrayLiteral("down")});
    onWorker(worker, [this] { sender->queue(storedEvent(QStringLiteral("second"), 2.0)); });
    ASSERT_TRUE(waitUntil([this] { return onWorker(worker, [this] { return sender->consecutiveFailures(); }) == 1; }));
    onWorker(worker, [this] { sender->stop(); });
    EXPECT_FALSE(deliveryStartedAfter(BatchSender::backoff(1) + 1s));
    EXPECT_EQ(stored(), 1);
}

TEST_F(BatchSenderTest, EventsAreStoredAndTimedTasksRunWhileADeliveryWaitsForTheNetwork)
{
    std::atomic<bool> givingUp{false};
    onWorkerPumping(worker, [this, &givingUp] {
        sender = std::make_unique<BatchSender>(recording, store, worker, 50, 30s, true,
                                               [&givingUp] { return givingUp.load(); });
    });
    server.setStalled(true);
    onWorker(worker, [this] { sender->queue(storedEvent(QStringLiteral("first"), 1.0)); });
    ASSERT_TRUE(waitUntil([this] { return server.received().size() == 1; }));

    // The worker is not held by the request the server keeps unanswered.
    onWorker(worker, [this] {
        for (int index = 0; index < 3; ++index) {
            sender->queue(storedEvent(QStringLiteral("later"), 2.0 + index));
        }
    });
    EXPECT_EQ(stored(), 4);
    // Stays inside the transport's five-second timeout, so the request is still waiting afterwards.
    std::atomic<bool> ticked{false};
    worker.postAt(clock.now() + 3s, [&ticked] { ticked = true; });
    clock.advance(3s);
    EXPECT_TRUE(waitUntil([&ticked] { return ticked.load(); }));
    EXPECT_TRUE(onWorker(worker, [this] { return sender->isFlushing(); }));
    EXPECT_EQ(server.received().size(), 1);

    // Once the request gives up, the stop's flush is answered and nothing was lost.
    givingUp = true;
    std::atomic<bool> done{false};
    onWorker(worker, [this, &done] { sender->flush([&done] { done = true; }); });
    ASSERT_TRUE(waitUntil([&done] { return done.load(); }));
    EXPECT_EQ(stored(), 4);
    onWorkerPumping(worker, [this] { sender.reset(); });
}

TEST_F(BatchSenderTest, PeriodicDeliveryRunsEveryFlushInterval)
{
    onWorker(worker, [this] {
        sender->start();
        sender->queue(storedEvent(QStringLiteral("waits"), 1.0));
    });
    EXPECT_EQ(server.received().size(), 0);
    clock.advance(30s);
    EXPECT_TRUE(waitUntil([this] { return server.received().size() == 1; }));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
