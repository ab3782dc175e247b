// The cost on the caller of turning one log record into a breadcrumb: held in the buffer before the client starts
// (the buffer is full after 100, which is the state for almost all of a long run before the start) and handed to a
// client that keeps it.

#include "platform/SystemClock.h"
#include "telemetry/crash/BreadcrumbBuffer.h"
#include "telemetry/crash/SentryClient.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "telemetry/crash/SentryLogHandler.h"
#include "tests/support/FakeCrashReportClient.h"

#include <benchmark/benchmark.h>

namespace {

constexpr benchmark::IterationCount iterations = 100000;

const QString message = QStringLiteral("HttpConnection.cpp:212 send - will send request GET /velbrin/lights {}");

// Argument 0: before the start; 1: to the started client (including the fake client's own append under its lock,
// so that figure bounds what the handler adds from above).
void BreadcrumbFromALogRecord(benchmark::State& state)
{
    FakeCrashReportClient client;
    client.setEnabled(state.range(0) == 1);
    BreadcrumbBuffer buffer;
    const SentryLogHandler handler(QStringLiteral("lumidock"), client, buffer);
    const SentryLogHandler::Metadata metadata{{QStringLiteral("category"), QStringLiteral("network")}};
    for (auto _ : state) {
        handler.log(SentryLogHandler::Level::info, message, metadata, std::chrono::system_clock::now());
    }
}
BENCHMARK(BreadcrumbFromALogRecord)->Arg(0)->Arg(1)->Iterations(iterations);

// The same into the application's started crash-report client, whose breadcrumb list is full from then on.
void BreadcrumbFromALogRecordIntoTheClient(benchmark::State& state)
{
    SystemClock clock;
    SentryClient client(clock, QStringLiteral("lumidock@bench"));
    client.start({QStringLiteral("http://0123456789abcdef@127.0.0.1:9/1"), QStringLiteral("benchmark"), false, 1.0F});
    BreadcrumbBuffer buffer;
    const SentryLogHandler handler(QStringLiteral("lumidock"), client, buffer);
    const SentryLogHandler::Metadata metadata{{QStringLiteral("category"), QStringLiteral("network")}};
    for (auto _ : state) {
        handler.log(SentryLogHandler::Level::info, message, metadata, std::chrono::system_clock::now());
    }
}
BENCHMARK(BreadcrumbFromALogRecordIntoTheClient)->Iterations(iterations);

} // namespace
