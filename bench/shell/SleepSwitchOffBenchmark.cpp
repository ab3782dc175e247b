// How long the machine waits before it may sleep when the lights are to be switched off first: from logind's
// PrepareForSleep(true) to the moment logind sees the program's delay inhibitor closed, with 20 lit simulated lights
// on loopback that must all have confirmed the switch-off by then (target: at most 1 s). logind is a fake on a
// private bus, reached through a real dbus-daemon; the program's side is the real one.

#include "app/BackgroundServices.h"
#include "bench/support/SimulatedFleet.h"
#include "bench/support/TargetReport.h"
#include "desktop/LogindClient.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/dbus/FakeLogind.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/timing/EventLoopWait.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int lightCount = 20;
constexpr auto target = 1s;

class AllowingDelegate final : public DeviceManagerDelegate {
public:
    bool shouldLinkAccessoryControls(DeviceManager&) override { return false; }
    bool canPollDevices(DeviceManager&) override { return true; }
};

// 20 lit simulated lights listed by a manager whose services run, holding logind's delay inhibitor.
class Fleet final {
public:
    Fleet()
    {
        m_defaults.store().setValue(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), true);
        if (!m_bus.isRunning() || !m_logind.registered()) {
            qFatal("no private bus with the fake logind");
        }
        m_simulated = addSimulatedLights(m_manager, lightCount);
        if (!waitUntil([this] { return m_manager.devices().size() == lightCount && !anyBusy(); })) {
            qFatal("the lights did not come up");
        }
    }

    ~Fleet() = default;
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    // Starts the services, lights every light and waits until the lock is held; false when that did not happen.
    // Lit only once the services run: a change made while the lights are not controlled is dropped when they start.
    bool prepare()
    {
        m_backgroundServices.startAllServices();
        for (LightDevice* light : m_manager.devices()) {
            light->setPowerOn(true);
            light->sendDataToDevicesIfNeeded();
        }
        return waitUntil([this] { return allLit(true) && !anyBusy() && m_logindClient.holdsInhibitor(); });
    }

    // Announces sleep and waits until logind sees the lock closed; false when it never was.
    bool sleep()
    {
        const std::size_t index = m_logind.inhibitors().size() - 1;
        m_logind.emitPrepareForSleep(true);
        return waitUntil([this, index] { return m_logind.inhibitors()[index].closedAtMs.has_value(); });
    }

    void wake() { m_logind.emitPrepareForSleep(false); }

    bool allLit(bool lit) const
    {
        return std::all_of(m_simulated.cbegin(), m_simulated.cend(), [lit](const auto& simulated) {
            return simulated->state(LightDocument::Lights)["lights"][0]["on"] == (lit ? 1 : 0);
        });
    }

private:
    bool anyBusy() const
    {
        const QList<LightDevice*> devices = m_manager.devices();
        return std::any_of(devices.begin(), devices.end(), [](const LightDevice* light) {
            return light->initializing() || light->updatingLightValues();
        });
    }

    TestDefaultsStore m_defaults;
    PrivateBus m_bus;
    FakeLogind m_logind{m_bus.connect(QStringLiteral("logind"))};
    SystemClock m_clock;
    NotificationCenter m_notificationCenter;
    LightSceneServices m_scenes;
    DeviceServices m_services{m_clock, m_notificationCenter, m_defaults.preferences(), m_scenes};
    DeviceManager m_manager{m_services};
    AllowingDelegate m_delegate;
    LogindClient m_logindClient{m_bus.connect(QStringLiteral("program"))};
    BackgroundServices m_backgroundServices{m_manager, m_delegate, m_logindClient, m_clock,
                                            LumidockJsonRpc::Ports{0, 1}};
    std::vector<std::unique_ptr<SimulatedLight>> m_simulated;
};

void PrepareForSleepToInhibitorReleaseWith20Lights(benchmark::State& state)
{
    Fleet fleet;
    std::chrono::duration<double> slowest{0};
    for (auto _ : state) {
        if (!fleet.prepare()) {
            state.SkipWithError("the lights were not lit or the inhibitor not held");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool released = fleet.sleep();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        slowest = std::max(slowest, elapsed);
        if (!released) {
            state.SkipWithError("the inhibitor was never released");
            break;
        }
        if (!fleet.allLit(false)) {
            state.SkipWithError("the inhibitor went before every light had confirmed the switch-off");
            break;
        }
        fleet.wake();
    }
    // Reported, not enforced: on a loaded machine the figure says nothing about the code.
    reportTarget(state, "slowest_ms", std::chrono::duration<double, std::milli>(slowest).count(),
                 std::chrono::duration<double, std::milli>(target).count(), TargetBound::atMost);
}
BENCHMARK(PrepareForSleepToInhibitorReleaseWith20Lights)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
