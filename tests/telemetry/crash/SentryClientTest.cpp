#include "telemetry/crash/SentryClient.h"

#include "foundation/json/JsonCoding.h"
#include "foundation/logging/Logger.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/crash/BreadcrumbBuffer.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "telemetry/crash/SentryLogHandler.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <future>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Delivery = SentryClient::Delivery;

SentryEvent messageEvent(const QString& message)
{
    SentryEvent event;
    event.message = message;
    return event;
}

Json eventJson(const QByteArray& payload)
{
    return JsonCoding::parse(payload).value_or(Json());
}

class SentryClientTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client.start({endpoint.dsn(), QStringLiteral("testing"), false, 1.0F})); }

    bool waitForRequests(qsizetype count)
    {
        return waitUntil([&] { return endpoint.requests().size() >= count; }, 10s);
    }

    // The endpoint answers through this thread's event loop, and the worker gives up a delivery only on the manual
    // clock: blocking this thread on an outcome that needs an answer would hold both for ever.
    bool waitForOutcome(const std::future<Delivery>& outcome)
    {
        return waitUntil([&] { return outcome.wait_for(0s) == std::future_status::ready; }, 10s);
    }

    // Deliveries are reported on the worker thread.
    SentryClient::Completion recordInto(std::shared_ptr<std::promise<Delivery>> promise)
    {
        return [promise](Delivery delivery) { promise->set_value(delivery); };
    }

    FakeSentryEndpoint endpoint;
    ManualClock clock;
    SentryClient client{clock, QStringLiteral("lumidock@1.0.0")};
};

TEST_F(SentryClientTest, PostsAnEnvelopeWithTheScopeToTheProjectsAddress)
{
    client.setUser(QStringLiteral("device-hash"));
    client.setContext(QStringLiteral("os"), {{QStringLiteral("name"), QStringLiteral("Debian GNU/Linux")}});
    client.addBreadcrumb({QStringLiteral("opened"), QStringLiteral("ui"), ErrorLevel::info, {}, {}});
    client.captureEvent(messageEvent(QStringLiteral("something broke")));

    ASSERT_TRUE(waitForRequests(1));
    const HttpRequest& request = endpoint.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/api/42/envelope/"));
    EXPECT_EQ(request.header("Content-Type"), "application/x-sentry-envelope");
    EXPECT_TRUE(request.header("X-Sentry-Auth").contains(QByteArray("sentry_key=") + FakeSentryEndpoint::publicKey));

    const Json event = eventJson(endpoint.eventPayloads().first());
    EXPECT_EQ(event["message"]["formatted"], "something broke");
    EXPECT_EQ(event["user"]["id"], "device-hash");
    EXPECT_EQ(event["environment"], "testing");
    EXPECT_EQ(event["release"], "lumidock@1.0.0");
    EXPECT_EQ(event["contexts"]["os"]["name"], "Debian GNU/Linux");
    ASSERT_EQ(event["breadcrumbs"]["values"].size(), 1U);
    EXPECT_EQ(event["breadcrumbs"]["values"][0]["message"], "opened");
}

TEST_F(SentryClientTest, TelemetryRecordsBecomeBreadcrumbsAndAnErrorRecordAnEventOfItsOwn)
{
    BreadcrumbBuffer buffer;
    const int handler = SentryLogHandler::installInTelemetryLog(client, buffer, QString());
    const TelemetryLogger transport("HTTPTransport");
    transport.log(TelemetryLogger::Level::info, QStringLiteral("Sent event: screen_view"));
    public_os_log(LogCategory::Network, LogLevel::Error, QStringLiteral("light SN-1 lost"));
    transport.log(TelemetryLogger::Level::error, QStringLiteral("Failed to send event"));
    TelemetryLogger::removeHandler(handler);

    ASSERT_TRUE(waitForRequests(1));
    const Json event = eventJson(endpoint.eventPayloads().first());
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["logger"], "com.velbrin.telemetry.HTTPTransport");
    EXPECT_EQ(event["message"]["formatted"], "Failed to send event");
    const Json& breadcrumbs = event["breadcrumbs"]["values"];
    ASSERT_EQ(breadcrumbs.size(), 2U);
    EXPECT_EQ(breadcrumbs[0]["message"], "Sent event: screen_view");
    EXPECT_EQ(breadcrumbs[0]["category"], "com.velbrin.telemetry.HTTPTransport");
    EXPECT_EQ(breadcrumbs[1]["level"], "error");
}

TEST_F(SentryClientTest, HoldsWhatFollowsA429UntilItsRetryAfterHasPassed)
{
    endpoint.queueReply({429, {}, {{"Retry-After", "60"}}});
    const auto first = std::make_shared<std::promise<Delivery>>();
    std::future<Delivery> firstOutcome = first->get_future();
    client.captureEvent(messageEvent(QStringLiteral("first")), recordInto(first));
    client.captureEvent(messageEvent(QStringLiteral("second")));
    ASSERT_TRUE(waitForOutcome(firstOutcome));
    EXPECT_EQ(firstOutcome.get(), Delivery::notDelivered);

    advanceFor(clock, 59s, 1s);
    EXPECT_EQ(endpoint.requests().size(), 1);
    ASSERT_TRUE(advanceUntil(
        clock, [&] { return endpoint.requests().size() == 2; }, 1s));
    EXPECT_EQ(eventJson(endpoint.eventPayloads().last())["message"]["formatted"], "second");
}

TEST_F(SentryClientTest, FlushGivesUpAfterItsTimeoutOnTheClockAndSucceedsOnceDelivered)
{
    endpoint.setHoldReplies(true);
    client.captureEvent(messageEvent(QStringLiteral("held")));
    ASSERT_TRUE(waitForRequests(1));

    const Clock::TimePoint start = clock.now();
    auto flushed = std::async(std::launch::async, [&] { return client.flush(5s); });
    ASSERT_TRUE(advanceUntil(clock, [&] { return flushed.wait_for(0s) == std::future_status::ready; }));
    EXPECT_FALSE(flushed.get());
    EXPECT_GE(clock.now() - start, 5s);
    EXPECT_LT(clock.now() - start, SentryClient::deliveryTimeout);

    endpoint.setHoldReplies(false);
    client.captureEvent(messageEvent(QStringLiteral("answered")));
    // The held delivery runs into its own time-out; the next is answered while the clock stands, however long the
    // round trip takes in real time (a clock moving meanwhile could pass the flush's bound first).
    auto second = std::async(std::launch::async, [&] { return client.flush(60s); });
    clock.advance(SentryClient::deliveryTimeout);
    ASSERT_TRUE(waitUntil([&] { return second.wait_for(0s) == std::future_status::ready; }));
    EXPECT_TRUE(second.get());
    EXPECT_EQ(endpoint.requests().size(), 2);
}

TEST_F(SentryClientTest, OptOutStopsCapturingAndSendingAndDiscardsTheQueue)
{
    endpoint.setHoldReplies(true);
    const auto inFlight = std::make_shared<std::promise<Delivery>>();
    const auto queued = std::make_shared<std::promise<Delivery>>();
    client.captureEvent(messageEvent(QStringLiteral("in flight")), recordInto(inFlight));
    ASSERT_TRUE(waitForRequests(1));
    client.captureEvent(messageEvent(QStringLiteral("queued")), recordInto(queued));

    client.close();
    EXPECT_FALSE(client.isEnabled());
    EXPECT_EQ(queued->get_future().get(), Delivery::discarded);
    EXPECT_EQ(inFlight->get_future().get(), Delivery::discarded);

    const auto afterwards = std::make_shared<std::promise<Delivery>>();
    client.captureEvent(messageEvent(QStringLiteral("after the opt-out")), recordInto(afterwards));
    EXPECT_EQ(afterwards->get_future().get(), Delivery::discarded);
    // The worker marks the given-up delivery as ended just after telling its completion.
    EXPECT_TRUE(waitUntil([&] { return client.flush(0ms); }, 10s));
    endpoint.setHoldReplies(false);
    advanceFor(clock, 5s, 1s);
    EXPECT_EQ(endpoint.requests().size(), 1);
}

TEST_F(SentryClientTest, AnUnusableDsnLeavesTheClientOff)
{
    SentryClient other(clock, QStringLiteral("lumidock@1.0.0"));
    EXPECT_FALSE(other.start({QStringLiteral("http://key@example.com/1"), QStringLiteral("testing"), false, 1.0F}));
    EXPECT_FALSE(other.isEnabled());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
