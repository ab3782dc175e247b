// CPU use of the idle lumidock program with 20 simulated lights on loopback: once every light is initialised, the
// program only pings each light and runs its update tick (no window asks for polling). Run by hand, as root, inside
// the namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/endtoend/bench_idle_cpu
//
// The counter "cpu_percent_of_one_core" is the program's user and system time over the measured 30 s of wall time.

#include "bench/support/BriefRun.h"
#include "bench/support/PrivateAvahi.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/netns/LightNetwork.h"

#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr int lightCount = 20;
constexpr int firstLight = 2;
const auto measuredTime = fullOrBrief<std::chrono::milliseconds>(30s, 1s);
constexpr auto initialisationLimit = 60s;
// After the last light's initialisation, so its tail (the rest of the chain, the first reports) is not measured.
const auto quietTime = fullOrBrief<std::chrono::milliseconds>(2s, 200ms);

// Runs the event loop (the simulated lights answer from it), sleeping between its turns rather than spinning so as
// not to take the machine's time from the program measured, until the condition holds or the time is up.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(condition, static_cast<int>(limit.count()));
}

void run(std::chrono::milliseconds duration)
{
    QTest::qWait(static_cast<int>(duration.count()));
}

bool initialised(const SimulatedLight& light)
{
    return !light.requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty();
}

void IdleProgramCpu(benchmark::State& state)
{
    if (!inPrivateAvahi(state)) {
        return;
    }
    const QStringList products = {QStringLiteral("Vantor"), QStringLiteral("Strano"), QStringLiteral("Halvo"),
                                  QStringLiteral("Vantor Tavo")};
    LightNetwork network;
    for (int number = firstLight; number < firstLight + lightCount; ++number) {
        if (!network.add({.number = number, .product = products[number % products.size()]})) {
            state.SkipWithError(network.errorString().toStdString().c_str());
            return;
        }
    }
    if (!network.waitUntilAnnounced(10s)) {
        state.SkipWithError(network.errorString().toStdString().c_str());
        return;
    }
    LumidockProcess program;
    if (!program.start()) {
        state.SkipWithError(program.errorString().toStdString().c_str());
        return;
    }
    const auto allInitialised = [&network] {
        for (int number = firstLight; number < firstLight + lightCount; ++number) {
            if (!initialised(network.light(number))) {
                return false;
            }
        }
        return true;
    };
    if (!runUntil(allInitialised, initialisationLimit)) {
        state.SkipWithError("the program did not initialise every light in time");
        return;
    }
    run(quietTime);

    double cpuPercent = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        const std::optional<double> before = program.cpuSeconds();
        wall.start();
        run(measuredTime);
        const std::optional<double> after = program.cpuSeconds();
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        if (!before || !after) {
            state.SkipWithError("the program's CPU time is unreadable");
            break;
        }
        state.SetIterationTime(seconds);
        cpuPercent = (*after - *before) / seconds * 100;
    }
    state.counters["cpu_percent_of_one_core"] = benchmark::Counter(cpuPercent);
    state.counters["lights"] = benchmark::Counter(lightCount);
    program.terminate(5s);
}
BENCHMARK(IdleProgramCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
