// The cost of one log call on the calling thread: formatting and queueing only; the journal and the file are the
// writer thread's work. Each benchmark waits for the writer afterwards, outside the measurement, so that one
// benchmark's backlog does not slow the next.

#include "foundation/logging/Logger.h"

#include <benchmark/benchmark.h>

namespace {

// Bounded, so that a run on a desktop with a journal sends it a known number of lines.
constexpr benchmark::IterationCount iterations = 100000;

void PlainLogCall(benchmark::State& state)
{
    const QString message = QStringLiteral("will send request GET http://127.0.0.1:9123/velbrin/lights {}");
    for (auto _ : state) {
        public_os_log(LogCategory::Network, LogLevel::Debug, message);
    }
    Logger::flush(std::chrono::minutes(1));
}
BENCHMARK(PlainLogCall)->Iterations(iterations);

void LocatedLogCallWithArguments(benchmark::State& state)
{
    int count = 0;
    for (auto _ : state) {
        LD_LOG(Info, Network, QStringLiteral("got response %1 for %2").arg(++count).arg(QStringLiteral("CW12AB34")));
    }
    Logger::flush(std::chrono::minutes(1));
}
BENCHMARK(LocatedLogCallWithArguments)->Iterations(iterations);

} // namespace
