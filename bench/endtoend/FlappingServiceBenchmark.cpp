// What a light whose DNS-SD service keeps going and coming back (a light on a failing Wi-Fi) costs the lumidock
// program: its CPU time and the bytes it logs while the light flaps for 40 s. Run by hand, as root, inside the
// namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/endtoend/bench_flapping_service
//
// The light is announced through the private avahi-daemon and withdrawn again, each time as soon as the benchmark's
// own browser has seen the last change, which is as fast as the daemon lets a service go and come back: it probes a
// returning name before announcing it, and holds a withdrawn record for a second. "flaps" counts the returns seen,
// "cpu_seconds" and "log_kib" are the program's over the span, "light_requests" the requests the light received.

#include "bench/support/BriefRun.h"
#include "bench/support/PrivateAvahi.h"
#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "platform/SystemClock.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/netns/LightNetwork.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int flappingLight = 5;
constexpr auto startLimit = 30s;
constexpr auto changeLimit = 10s;
const auto flappingTime = fullOrBrief<std::chrono::milliseconds>(40s, 3s);

// The bytes of every log file of the program: a file that grows past its limit is rotated meanwhile.
qint64 logBytes(const LumidockProcess& program)
{
    qint64 bytes = 0;
    const QDir folder = QFileInfo(program.logFilePath()).dir();
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
        bytes += file.size();
    }
    return bytes;
}

void FlappingService(benchmark::State& state)
{
    if (!inPrivateAvahi(state)) {
        return;
    }
    LightNetwork network;
    LumidockProcess program;
    if (!network.add({.number = flappingLight, .product = QStringLiteral("Vantor")}) ||
        !network.waitUntilAnnounced(10s)) {
        state.SkipWithError(network.errorString().toStdString().c_str());
        return;
    }
    if (!program.start()) {
        state.SkipWithError(program.errorString().toStdString().c_str());
        return;
    }
    const SimulatedLight& light = network.light(flappingLight);
    if (!waitUntil([&light] { return !light.requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty(); },
                   startLimit)) {
        state.SkipWithError("the program did not initialise the light");
        return;
    }

    // The benchmark's own view of the service, to know when the daemon has passed each change on.
    SystemClock clock;
    AvahiServiceDiscovery observer(clock);
    const QString name = LightNetwork::serviceName(flappingLight);
    // Reported once for each interface and protocol it appears on.
    int sightings = 0;
    QObject::connect(&observer, &ServiceDiscovery::serviceFound, &observer,
                     [&](const NetService& service, bool) { sightings += service.name() == name ? 1 : 0; });
    QObject::connect(&observer, &ServiceDiscovery::serviceRemoved, &observer,
                     [&](const NetService& service, bool) { sightings -= service.name() == name ? 1 : 0; });
    observer.searchForServices(LightNetwork::serviceType(network.spec(flappingLight)), QString());
    if (!waitUntil([&sightings] { return sightings > 0; }, changeLimit)) {
        state.SkipWithError("the benchmark's browser did not find the light");
        return;
    }
    SimulatedAnnouncement& announcement = network.announcement(flappingLight);

    int flaps = 0;
    double cpuSeconds = 0;
    qint64 loggedBytes = 0;
    qsizetype requests = 0;
    for (auto _ : state) {
        const double cpuBefore = program.cpuSeconds().value_or(0);
        const qint64 logBefore = logBytes(program);
        const qsizetype requestsBefore = light.requests().size();
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < flappingTime.count()) {
            announcement.withdraw();
            if (!waitUntil([&sightings] { return sightings == 0; }, changeLimit)) {
                state.SkipWithError("the withdrawn service was not reported removed");
                return;
            }
            announcement.publish();
            if (!waitUntil([&sightings] { return sightings > 0; }, changeLimit)) {
                state.SkipWithError("the announced service was not reported found");
                return;
            }
            ++flaps;
        }
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        cpuSeconds = program.cpuSeconds().value_or(cpuBefore) - cpuBefore;
        loggedBytes = logBytes(program) - logBefore;
        requests = light.requests().size() - requestsBefore;
    }
    if (!program.isRunning()) {
        state.SkipWithError("the program ended while the light flapped");
        return;
    }
    state.counters["flaps"] = benchmark::Counter(flaps);
    state.counters["cpu_seconds"] = benchmark::Counter(cpuSeconds);
    state.counters["log_kib"] = benchmark::Counter(static_cast<double>(loggedBytes) / 1024.0);
    state.counters["light_requests"] = benchmark::Counter(static_cast<double>(requests));
    program.terminate(5s);
}
BENCHMARK(FlappingService)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
