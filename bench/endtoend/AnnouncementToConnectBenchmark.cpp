// How long a light takes from announcing itself to its "deviceDidConnect" on loopback: the device manager's browser
// finds and resolves the service, the light's pinger hears the first echo reply, and the first accessory info
// arrives over HTTP. Run by hand, as root, inside the namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/endtoend/bench_announce_to_connect
//
// The measured time starts when the daemon reports the announcement established (its names probed, its records
// sent) and ends with the connect announcement; the counter "from_publish_ms" also includes the daemon's probing.

#include "app/AppDelegate.h"
#include "bench/support/BriefRun.h"
#include "bench/support/PrivateAvahi.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerClient.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/netns/LightNetwork.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds waitLimit(10000);
// Each round announces a new light on the next address, so no round meets a cached record of the one before.
const int rounds = fullOrBrief(20, 2);
constexpr int firstLight = 2;

class ConnectTimer final : public DeviceManagerClient {
public:
    explicit ConnectTimer(const QElapsedTimer& clock) : m_clock(clock) {}

    bool needsDeviceUpdates() const override { return false; }
    void deviceDidConnect(LightDevice* device) override
    {
        if (isAwaited(device)) {
            connectedAt = m_clock.nsecsElapsed();
        }
    }
    void deviceDidDisconnect(LightDevice* device) override
    {
        if (isAwaited(device)) {
            disconnected = true;
        }
    }

    QString awaited;
    qint64 connectedAt = -1;
    bool disconnected = false;

private:
    bool isAwaited(const LightDevice* device) const
    {
        return device->bonjourService() && device->bonjourService()->name() == awaited;
    }

    const QElapsedTimer& m_clock;
};

// Runs the event loop until the condition holds. The loop sleeps in the kernel between events and handles each one
// as it comes, so the wait adds no delay to the steps measured (a loop that naps between its turns would).

void AnnouncementToConnect(benchmark::State& state)
{
    if (!inPrivateAvahi(state)) {
        return;
    }
    TestDefaultsStore defaults;
    AppDelegate::registerDefaultPreferences(defaults.store());

    QElapsedTimer clock;
    clock.start();
    ConnectTimer timer(clock);
    SystemClock systemClock;
    NotificationCenter notificationCenter;
    LightSceneServices scenes;
    DeviceServices services{systemClock, notificationCenter, defaults.preferences(), scenes};
    DeviceManager manager(services);
    manager.addClient(timer);
    manager.start();

    int number = firstLight;
    double fromPublish = 0;
    for (auto _ : state) {
        timer.awaited = LightNetwork::serviceName(number);
        timer.connectedAt = -1;
        timer.disconnected = false;

        auto network = std::make_unique<LightNetwork>();
        const qint64 publishedAt = clock.nsecsElapsed();
        if (!network->add({.number = number, .product = QStringLiteral("Vantor")})) {
            state.SkipWithError(network->errorString().toStdString().c_str());
            break;
        }
        qint64 establishedAt = -1;
        QObject::connect(&network->announcement(number), &SimulatedAnnouncement::established, network.get(),
                         [&clock, &establishedAt] { establishedAt = clock.nsecsElapsed(); });
        if (!waitUntil([&timer, &establishedAt] { return timer.connectedAt >= 0 && establishedAt >= 0; }, waitLimit)) {
            state.SkipWithError("the light did not connect in time");
            break;
        }
        // Connected before the daemon reported the announcement established counts as no time at all.
        state.SetIterationTime(static_cast<double>(std::max<qint64>(timer.connectedAt - establishedAt, 0)) / 1e9);
        fromPublish += static_cast<double>(timer.connectedAt - publishedAt) / 1e6;

        network.reset();
        if (!waitUntil([&timer] { return timer.disconnected; }, waitLimit)) {
            state.SkipWithError("the light was not removed in time");
            break;
        }
        ++number;
    }
    state.counters["from_publish_ms"] = benchmark::Counter(fromPublish / std::max(number - firstLight, 1));
    manager.stop();
}
BENCHMARK(AnnouncementToConnect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds);

} // namespace
