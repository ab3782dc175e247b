// A 1 MiB firmware image sent to a simulated light on loopback: the prepare request, every data piece (each after
// the reply to the one before) and the execute request, as the firmware sheet drives them. Target: at most 2 s, in
// the 8192-byte pieces of the class that uses them and in the usual 4096-byte ones.

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/devices/firmware/FirmwareTestLight.h"
#include "tests/devices/firmware/RecordingFirmwareDelegate.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/lightsim/SimulatedLight.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qsizetype imageSize = 1024 * 1024;
constexpr auto target = std::chrono::seconds(2);

bool runUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void FirmwareUploadOf1MiB(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    TestFirmwareImage::write(imagePath, TestFirmwareImage::make(imageSize, {2, 0, 0}, 300));

    SimulatedLight simulated(*SimulatedProduct::named(QStringLiteral("Vantor Vell Rix")), QStringLiteral("SN-BENCH"));
    simulated.setRestartDuration(std::chrono::milliseconds(1));
    if (!simulated.listen(QHostAddress(QStringLiteral("127.0.0.1")))) {
        state.SkipWithError("the simulated light cannot listen");
        return;
    }
    NetService service(QStringLiteral("Bench"), QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
    service.setHostName(simulated.address().toString());
    service.setPort(simulated.port());
    SystemClock clock;
    NotificationCenter notificationCenter;
    TestDefaultsStore defaults;
    LightSceneServices scenes;
    DeviceServices services{clock, notificationCenter, defaults.preferences(), scenes};
    RecordingDeviceManagement manager{services};
    const int chunkSize = static_cast<int>(state.range(0));
    FirmwareTestLight light(manager, service, {.chunkSize = chunkSize});
    FirmwareUpdater& updater = FirmwareUpdater::forLight(light);
    RecordingFirmwareDelegate delegate(light, updater);

    std::chrono::duration<double> slowest{0};
    for (auto _ : state) {
        state.PauseTiming();
        delegate.calls.clear();
        std::unique_ptr<FirmwareUpdate> update = FirmwareUpdate::load(imagePath, chunkSize).take();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        updater.requestPrepareFirmwareUpdate(std::move(update));
        if (!runUntil([&delegate] { return delegate.calls.contains(QStringLiteral("firmwareUpdateDidExecute")); })) {
            state.SkipWithError("the upload did not end");
            break;
        }
        slowest = std::max<std::chrono::duration<double>>(slowest, std::chrono::steady_clock::now() - started);
        state.PauseTiming();
        if (delegate.calls.last() != QStringLiteral("firmwareUpdateDidExecute") ||
            simulated.firmwareImage().size() != imageSize) {
            state.SkipWithError("the light did not take the image");
            break;
        }
        // The light installs the image and restarts before the next round.
        runUntil([&simulated] { return !simulated.isRestarting(); });
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>((imageSize + chunkSize - 1) / chunkSize + 2);
    state.counters["MiB_per_s"] = benchmark::Counter(static_cast<double>(imageSize) / (1024.0 * 1024.0),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["slowest_s"] = slowest.count();
    if (slowest > target) {
        state.SkipWithError("an upload took more than 2 s");
    }
}
BENCHMARK(FirmwareUploadOf1MiB)->Arg(8192)->Arg(4096)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
