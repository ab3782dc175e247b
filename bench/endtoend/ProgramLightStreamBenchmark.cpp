// What a stream of new lights costs the lumidock program through a real avahi-daemon: from one host, a new uniquely
// named light every 20 ms, each answering with a serial of its own and withdrawn a second later, for 40 s, beside a
// light that stays (bench_light_stream's stream, which that benchmark plays without the daemon). Run by hand, as root,
// inside the namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/endtoend/bench_program_light_stream
//
// LUMIDOCK_BENCH_PROGRAM names another build of the program to measure. The stream's lights are simulated by the
// benchmark on the host's address, each on a port of its own, and kept a few seconds past their withdrawal (as a host
// that only withdrew a service). "cpu_ms_per_light" is the program's CPU time from the stream's start until its last
// removal has taken effect, per light announced; "reached" counts the stream's lights that the program asked for their
// state.

#include "bench/support/LightStreamShape.h"
#include "bench/support/PrivateAvahi.h"
#include "bench/support/StreamHost.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/lightsim/SimulatedProduct.h"
#include "tests/support/netns/LightNetwork.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Past the browser's removal delay, for the last lights' removals to take effect.
constexpr auto settleTime = 6s;
constexpr auto startLimit = 30s;
constexpr int goodLight = 3;

void ProgramLightStream(benchmark::State& state)
{
    if (!inPrivateAvahi(state)) {
        return;
    }
    LightNetwork network;
    if (!network.add({.number = goodLight, .product = QStringLiteral("Vantor")}) || !network.waitUntilAnnounced(10s)) {
        state.SkipWithError(network.errorString().toStdString().c_str());
        return;
    }
    StreamHost host(QByteArrayLiteral("streamhost.local"), LightNetwork::address(2));
    host.open();
    // LUMIDOCK_BENCH_PROGRAM: another build of the program, to compare with.
    LumidockProcess program(qEnvironmentVariable("LUMIDOCK_BENCH_PROGRAM", LumidockProcess::programPath()));
    if (!program.start()) {
        state.SkipWithError(program.errorString().toStdString().c_str());
        return;
    }
    const SimulatedLight& good = network.light(goodLight);
    if (!QTest::qWaitFor(
            [&] { return host.isRunning() && !good.requestsTo("GET", QStringLiteral("/velbrin/lights")).isEmpty(); },
            static_cast<int>(std::chrono::milliseconds(startLimit).count()))) {
        state.SkipWithError("the program did not initialise the good light");
        return;
    }
    const int deviceType = SimulatedProduct::named(LightStreamShape::product())->deviceType;
    int announced = 0;
    int reached = 0;
    double cpuMsPerLight = 0;
    QHash<QString, std::shared_ptr<SimulatedLight>> lights;
    for (auto _ : state) {
        const double cpuBefore = program.cpuSeconds().value_or(0);
        QElapsedTimer wall;
        wall.start();
        LightStreamShape::Schedule withdrawals;
        LightStreamShape::Schedule ends;
        QTimer arrivals;
        arrivals.setTimerType(Qt::PreciseTimer);
        QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
            const qint64 now = wall.elapsed();
            LightStreamShape::takeDue(withdrawals, now, [&](const QString& name) { host.withdraw(name); });
            LightStreamShape::takeDue(ends, now, [&](const QString& name) {
                if (const auto light = lights.take(name); light && !light->requests().isEmpty()) {
                    ++reached;
                }
            });
            if (now >= LightStreamShape::streamTime().count()) {
                return;
            }
            ++announced;
            const QString serial = QStringLiteral("STREAM%1").arg(announced);
            auto light =
                std::make_shared<SimulatedLight>(*SimulatedProduct::named(LightStreamShape::product()), serial);
            if (!light->listen(LightNetwork::address(2))) {
                return;
            }
            const QString name = QStringLiteral("Stream Light %1").arg(announced, 5, 10, QLatin1Char('0'));
            if (host.announce(name, light->port(), deviceType, serial.toUtf8())) {
                withdrawals.emplace_back(now + LightStreamShape::lifetime / 1ms, name);
            }
            ends.emplace_back(now + LightStreamShape::lightKeptFor / 1ms, serial);
            lights.insert(serial, std::move(light));
        });
        arrivals.start(LightStreamShape::arrivalInterval);
        QTest::qWait(static_cast<int>(
            std::chrono::milliseconds(LightStreamShape::streamTime() + LightStreamShape::lightKeptFor + settleTime)
                .count()));
        arrivals.stop();
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        cpuMsPerLight = (program.cpuSeconds().value_or(0) - cpuBefore) * 1000.0 / std::max(announced, 1);
    }
    state.counters["announced"] = announced;
    state.counters["reached"] = reached;
    state.counters["cpu_ms_per_light"] = cpuMsPerLight;
    if (program.terminate(15s) != 0) {
        state.SkipWithError("the program did not end cleanly");
    }
}
BENCHMARK(ProgramLightStream)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
