// What the lumidock program costs on a hostile network, with the desktop's usual limit of 1,024 open files. Run by
// hand, as root, inside the namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/endtoend/bench_hostile_network
//
// FiveHundredServices: one good light, then 500 announced services that each answer with a serial number of their
// own; from the program's first request to them, after 10 s, 30 s are measured: "resident_mb" and "threads" are the
// most seen, and "cpu_percent_of_one_core" the program's user and system time over the wall time.
//
// EndlessBody: one good light; once the idle program's resident memory is known, a light that answers every request
// with an endless body is announced and, from the program's first request to it, watched for 20 s:
// "resident_above_idle_mb" is the most seen above idle.

#include "bench/support/BriefRun.h"
#include "bench/support/PrivateAvahi.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/lightsim/HostileLight.h"
#include "tests/support/netns/LightNetwork.h"

#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int openFileLimit = 1024;
constexpr int goodLight = 5;
constexpr auto startLimit = 30s;
const auto warmUp = fullOrBrief<std::chrono::milliseconds>(10s, 1s);
const auto measuredTime = fullOrBrief<std::chrono::milliseconds>(30s, 2s);
const auto idleWatchTime = fullOrBrief<std::chrono::milliseconds>(3s, 1s);
const auto endlessWatchTime = fullOrBrief<std::chrono::milliseconds>(20s, 2s);
constexpr double megabyte = 1024.0 * 1024.0;

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(condition, static_cast<int>(limit.count()));
}

// The good light announced and the program started under the limit, up to the good light's initialisation; false
// (the reason given to the state) when that fails.
bool startWithGoodLight(benchmark::State& state, LightNetwork& network, LumidockProcess& program)
{
    if (!inPrivateAvahi(state)) {
        return false;
    }
    if (!network.add({.number = goodLight, .product = QStringLiteral("Vantor")}) || !network.waitUntilAnnounced(10s)) {
        state.SkipWithError(network.errorString().toStdString().c_str());
        return false;
    }
    program.setOpenFileLimit(openFileLimit);
    if (!program.start()) {
        state.SkipWithError(program.errorString().toStdString().c_str());
        return false;
    }
    const SimulatedLight& light = network.light(goodLight);
    if (!runUntil([&light] { return !light.requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty(); },
                  startLimit)) {
        state.SkipWithError("the program did not initialise the good light");
        return false;
    }
    return true;
}

// Watches the program for the time: the most resident bytes and threads seen, sampled twice a second.
struct Watched {
    qint64 resident = 0;
    int threads = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};

Watched watch(const LumidockProcess& program, std::chrono::milliseconds duration)
{
    Watched watched;
    QElapsedTimer wall;
    const double cpuBefore = program.cpuSeconds().value_or(0);
    wall.start();
    while (wall.elapsed() < duration.count() && program.isRunning()) {
        watched.resident = std::max(watched.resident, program.residentBytes().value_or(0));
        watched.threads = std::max(watched.threads, program.threadCount().value_or(0));
        QTest::qWait(500);
    }
    watched.seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    watched.cpuSeconds = program.cpuSeconds().value_or(cpuBefore) - cpuBefore;
    return watched;
}

void FiveHundredServices(benchmark::State& state)
{
    LightNetwork network;
    LumidockProcess program;
    if (!startWithGoodLight(state, network, program)) {
        return;
    }
    HostileLight fresh(HostileLight::Mode::FreshSerial);
    if (!fresh.listen(LightNetwork::address(8))) {
        state.SkipWithError("the hostile light cannot listen");
        return;
    }
    const std::unique_ptr<ServiceFlood> flood = LightNetwork::flood(QStringLiteral("Flood"), 500, 8, fresh.port());
    if (!runUntil([&fresh] { return fresh.requestCount() > 0; }, startLimit)) {
        state.SkipWithError("the program never asked the services");
        return;
    }
    QTest::qWait(static_cast<int>(std::chrono::milliseconds(warmUp).count()));
    Watched watched;
    for (auto _ : state) {
        watched = watch(program, measuredTime);
        state.SetIterationTime(watched.seconds);
    }
    if (!program.isRunning()) {
        state.SkipWithError("the program ended among the services");
        return;
    }
    state.counters["resident_mb"] = benchmark::Counter(static_cast<double>(watched.resident) / megabyte);
    state.counters["threads"] = benchmark::Counter(watched.threads);
    state.counters["cpu_percent_of_one_core"] = benchmark::Counter(watched.cpuSeconds / watched.seconds * 100);
    state.counters["requests_answered"] = benchmark::Counter(fresh.requestCount());
    program.terminate(5s);
}
BENCHMARK(FiveHundredServices)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void EndlessBody(benchmark::State& state)
{
    LightNetwork network;
    LumidockProcess program;
    if (!startWithGoodLight(state, network, program)) {
        return;
    }
    const Watched idle = watch(program, idleWatchTime);
    HostileLight endless(HostileLight::Mode::EndlessBody);
    if (!endless.listen(LightNetwork::address(7))) {
        state.SkipWithError("the hostile light cannot listen");
        return;
    }
    const std::unique_ptr<ServiceFlood> service = LightNetwork::flood(QStringLiteral("Endless"), 1, 7, endless.port());
    if (!runUntil([&endless] { return endless.requestCount() > 0; }, startLimit)) {
        state.SkipWithError("the program never asked the endless light");
        return;
    }
    Watched watched;
    for (auto _ : state) {
        watched = watch(program, endlessWatchTime);
        state.SetIterationTime(watched.seconds);
    }
    if (!program.isRunning()) {
        state.SkipWithError("the program ended among the endless light's replies");
        return;
    }
    state.counters["idle_resident_mb"] = benchmark::Counter(static_cast<double>(idle.resident) / megabyte);
    state.counters["resident_above_idle_mb"] =
        benchmark::Counter(static_cast<double>(watched.resident - idle.resident) / megabyte);
    state.counters["cpu_percent_of_one_core"] = benchmark::Counter(watched.cpuSeconds / watched.seconds * 100);
    state.counters["endless_requests"] = benchmark::Counter(endless.requestCount());
    program.terminate(5s);
}
BENCHMARK(EndlessBody)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
