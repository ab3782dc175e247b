// What one update tick of the device manager costs on the main thread with 100 listed lights (its timer runs it
// ten times a second): with nothing to upload and nothing due (target: at most 2 ms), and with every light due for
// a poll, so that each tick sends 100 requests. The lights are real light objects built by the factory for 100
// simulated lights on loopback, brought up through their own initialisation chain.
//
// The all-due tick is also counted in instructions, a figure that the machine's load does not move (target: at most
// 2.6 M a tick). valgrind --tool=callgrind --toggle-collect='DeviceManager::updateDevices()', run on
// build/ci/bench/devicemanager/bench_devicemanager --benchmark_filter=TickOver100LightsAllDue, collects the
// instructions of its 200 ticks.

#include "bench/support/SimulatedFleet.h"
#include "bench/support/TargetReport.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerClient.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/timing/EventLoopWait.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <time.h>

using namespace std::chrono_literals;

namespace {

constexpr int lightCount = 100;
// Of this thread's CPU time: on a shared machine the wall time of a tick also holds the time others ran.
constexpr auto nothingDueTarget = 2ms;

class PollingClient final : public DeviceManagerClient {
public:
    bool needsDeviceUpdates() const override { return true; }
};

// 100 simulated lights, a manager that found each by its service and listed it once its chain ended, and a client
// that needs updates. The poll interval decides whether documents fall due during a run.
class Fleet final {
public:
    explicit Fleet(double pollInterval)
    {
        for (const char* key : {"lightValuesPollInterval", "lightSettingsPollInterval", "batteryInfoPollInterval"}) {
            m_defaults.store().setValue(QLatin1String(key), pollInterval);
        }
        m_defaults.store().setValue(QStringLiteral("accessoryInfoPollIntervals"),
                                    QVariantMap{{QStringLiteral("mainTableView"), 3600.0}});
        m_manager = std::make_unique<DeviceManager>(m_services);
        m_manager->addClient(m_client);

        m_simulated = addSimulatedLights(*m_manager, lightCount);
        if (!waitUntil([this] { return m_manager->devices().size() == lightCount && !anyBusy(); })) {
            qFatal("the lights did not come up");
        }
    }

    ~Fleet() { m_manager.reset(); }
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    DeviceManager& manager() { return *m_manager; }

    // A light still initialising or waiting for a reply.
    bool anyBusy() const
    {
        const QList<LightDevice*> devices = m_manager->devices();
        return std::any_of(devices.begin(), devices.end(), [](const LightDevice* light) {
            return light->initializing() || light->updatingLightValues() || light->updatingLightSettings() ||
                   light->updatingAccessoryInfo();
        });
    }

    qsizetype requestCount() const
    {
        qsizetype count = 0;
        for (const auto& simulated : m_simulated) {
            count += simulated->requests().size();
        }
        return count;
    }

private:
    TestDefaultsStore m_defaults;
    SystemClock m_clock;
    NotificationCenter m_notificationCenter;
    LightSceneServices m_scenes;
    DeviceServices m_services{m_clock, m_notificationCenter, m_defaults.preferences(), m_scenes};
    PollingClient m_client;
    std::unique_ptr<DeviceManager> m_manager;
    std::vector<std::unique_ptr<SimulatedLight>> m_simulated;
};

std::chrono::nanoseconds threadCpuTime()
{
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

void TickOver100LightsWithNothingDue(benchmark::State& state)
{
    Fleet fleet(3600.0);
    const qsizetype requestsBefore = fleet.requestCount();
    const auto start = threadCpuTime();
    for (auto _ : state) {
        fleet.manager().updateDevices();
    }
    const auto perTick = (threadCpuTime() - start) / std::max<benchmark::IterationCount>(1, state.iterations());
    // Reported, not enforced: on a loaded machine the figure says nothing about the code.
    reportTarget(state, "ms_per_tick", std::chrono::duration<double, std::milli>(perTick).count(),
                 std::chrono::duration<double, std::milli>(nothingDueTarget).count(), TargetBound::atMost);
    if (fleet.requestCount() != requestsBefore || fleet.anyBusy()) {
        state.SkipWithError("a tick sent a request although nothing was due");
    }
}
BENCHMARK(TickOver100LightsWithNothingDue)->Unit(benchmark::kMicrosecond);

void TickOver100LightsAllDue(benchmark::State& state)
{
    Fleet fleet(0.0);
    for (auto _ : state) {
        fleet.manager().updateDevices();
        // The replies are handled outside the measured tick, so that every tick finds every light idle and due.
        state.PauseTiming();
        if (!waitUntil([&fleet] { return !fleet.anyBusy(); })) {
            state.SkipWithError("the lights did not answer");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(TickOver100LightsAllDue)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
