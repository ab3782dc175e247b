// What analytics costs: track() on the caller's thread (target: at most 20 µs), an event's way from track() to the
// ingestion server on loopback (median at most 20 ms), sustained delivery (at least 500 events/s), and the store's
// add when it is full at its cap of 1000 (at most 1 ms), which also drops the oldest event.

#include "bench/support/TargetReport.h"
#include "platform/SystemClock.h"
#include "telemetry/analytics/HTTPTransport.h"
#include "telemetry/analytics/Ledgerix.h"
#include "telemetry/analytics/TelemetryStore.h"
#include "telemetry/core/Trackable.h"
#include "tests/support/ingestion/FakeIngestionServer.h"
#include "tests/support/telemetry/MockTransport.h"
#include "tests/support/telemetry/TestIdentityProvider.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

class UsageEvent final : public Trackable {
public:
    QString eventName() const override { return QStringLiteral("lights_brightness_changed"); }
    PropertyMap properties() const override
    {
        return {{QStringLiteral("origin"), QStringLiteral("ui")},
                {QStringLiteral("brightness"), 42},
                {QStringLiteral("product"), QStringLiteral("Vantor Vell Rix")}};
    }
};

// The analytics files go to a folder of the benchmark's own, never the user's.
class PrivateDataFolder final {
public:
    PrivateDataFolder() { qputenv("XDG_DATA_HOME", m_folder.path().toUtf8()); }

private:
    QTemporaryDir m_folder;
};

void stopAndWait(Ledgerix& client)
{
    QObject context;
    bool done = false;
    client.stop(&context, [&done] { done = true; });
    waitUntil([&done] { return done; }, 60s);
}

// The caller's part of track(): the event handed to the worker. The client is not ready, so the worker only holds
// the events (at most 100) and never falls behind.
void TrackOnCallerThread(benchmark::State& state)
{
    PrivateDataFolder data;
    SystemClock clock;
    Ledgerix client(clock, PropertyValue::Date());
    LedgerixConfiguration configuration;
    configuration.package = QStringLiteral("bench");
    configuration.transport = std::make_shared<MockTransport>();
    client.start(configuration, std::make_shared<TestIdentityProvider>());
    const auto event = std::make_shared<UsageEvent>();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        client.trackAsync(event);
    }
    const std::chrono::duration<double, std::micro> each =
        (std::chrono::steady_clock::now() - started) / std::max<benchmark::IterationCount>(state.iterations(), 1);
    reportTarget(state, "us_per_track", each.count(), 20.0, TargetBound::atMost);
    stopAndWait(client);
}
BENCHMARK(TrackOnCallerThread)->Iterations(20000);

// The store full at its cap: every add saves the event and drops the oldest in one transaction.
void StoreAddAtCap(benchmark::State& state)
{
    QTemporaryDir folder;
    TelemetryStore store(folder.filePath(QStringLiteral("TelemetryStore.sqlite")), Ledgerix::storeBound);
    const PropertyMap properties{{QStringLiteral("distinct_id"), QStringLiteral("anon")},
                                 {QStringLiteral("brightness"), 42},
                                 {QStringLiteral("origin"), QStringLiteral("ui")}};
    double seconds = 0.0;
    for (qint64 index = 0; index < Ledgerix::storeBound; ++index) {
        store.addEvent({QStringLiteral("fill"), properties,
                        PropertyValue::Date(std::chrono::duration<double>(++seconds)), StoredEvent::newInsertId()});
    }
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        store.addEvent({QStringLiteral("added"), properties,
                        PropertyValue::Date(std::chrono::duration<double>(++seconds)), StoredEvent::newInsertId()});
    }
    const std::chrono::duration<double, std::milli> each =
        (std::chrono::steady_clock::now() - started) / std::max<benchmark::IterationCount>(state.iterations(), 1);
    if (store.eventCount() != Ledgerix::storeBound) {
        state.SkipWithError("the store is not at its cap");
    }
    reportTarget(state, "ms_per_add", each.count(), 1.0, TargetBound::atMost);
}
BENCHMARK(StoreAddAtCap)->Iterations(2000);

std::unique_ptr<Ledgerix> deliveringClient(SystemClock& clock, FakeIngestionServer& server)
{
    auto client = std::make_unique<Ledgerix>(clock, PropertyValue::Date());
    LedgerixConfiguration configuration;
    configuration.package = QStringLiteral("bench");
    configuration.transport = std::make_shared<HTTPTransport>(clock, QUrl(server.url()), FakeIngestionServer::apiKey,
                                                              FakeIngestionServer::secret, 5s);
    client->start(configuration, std::make_shared<TestIdentityProvider>());
    client->markReady();
    return client;
}

// One event at a time, from track() until the server has it: enrichment, the store, the signed POST.
void TrackToDelivered(benchmark::State& state)
{
    PrivateDataFolder data;
    SystemClock clock;
    FakeIngestionServer server;
    auto client = deliveringClient(clock, server);
    waitUntil([&server] { return !server.received().isEmpty(); });
    std::vector<double> latencies;
    const auto event = std::make_shared<UsageEvent>();
    for (auto _ : state) {
        const qsizetype before = server.received().size();
        const auto started = std::chrono::steady_clock::now();
        client->trackAsync(event);
        if (!waitUntil([&] { return server.received().size() > before; }, 10s)) {
            state.SkipWithError("an event was not delivered");
            break;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    if (!latencies.empty()) {
        std::nth_element(latencies.begin(), latencies.begin() + std::ptrdiff_t(latencies.size() / 2), latencies.end());
        reportTarget(state, "median_ms", latencies[latencies.size() / 2], 20.0, TargetBound::atMost);
    }
    stopAndWait(*client);
}
BENCHMARK(TrackToDelivered)->Iterations(200)->UseRealTime();

// Events tracked faster than they can be sent, until the server has them all.
void SustainedDelivery(benchmark::State& state)
{
    PrivateDataFolder data;
    SystemClock clock;
    FakeIngestionServer server;
    auto client = deliveringClient(clock, server);
    waitUntil([&server] { return !server.received().isEmpty(); });
    constexpr int burst = 500;
    const auto event = std::make_shared<UsageEvent>();
    double seconds = 0.0;
    qsizetype delivered = 0;
    for (auto _ : state) {
        const qsizetype before = server.received().size();
        const auto started = std::chrono::steady_clock::now();
        for (int index = 0; index < burst; ++index) {
            client->trackAsync(event);
        }
        if (!waitUntil([&] { return server.received().size() >= before + burst; }, 60s)) {
            state.SkipWithError("the events were not delivered");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        delivered += burst;
    }
    if (seconds > 0.0) {
        reportTarget(state, "events_per_s", double(delivered) / seconds, 500.0, TargetBound::atLeast);
    }
    stopAndWait(*client);
}
BENCHMARK(SustainedDelivery)->Iterations(3)->UseRealTime();

} // namespace
