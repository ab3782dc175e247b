// A 1 MiB firmware image sent to a simulated light on loopback.
//
// FirmwareUploadOf1MiB: the prepare request, every data piece (each after the reply to the one before) and the
// execute request, as the firmware sheet drives them. Target: at most 2 s, in the 8192-byte pieces of the class that
// uses them and in the usual 4096-byte ones.
//
// FirmwareUploadWithProgressShown: the same upload driven by the firmware sheet itself, shown with its bar, from Update
// to the last piece taken, against the upload alone over the same span, in alternating rounds. Target: the sheet's
// wall time within 10 % of the upload alone ("overhead_percent").
//
// A missed target is a result ("within_target" 0, and a line that says so), not an error.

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
#include "ui/firmware/ConfirmUpdateViewController.h"
#include "ui/firmware/FirmwareUpdateViewController.h"

#include "bench/support/BriefRun.h"
#include "bench/support/TargetReport.h"
#include "bench/support/WidgetBenchmarks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Seconds = std::chrono::duration<double>;

constexpr qsizetype imageSize = 1024 * 1024;
constexpr auto target = std::chrono::seconds(2);
constexpr double sheetOverheadTarget = 10.0;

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

template <typename Step> Seconds timed(Step step)
{
    const auto started = std::chrono::steady_clock::now();
    step();
    return std::chrono::steady_clock::now() - started;
}

// Runs the event loop for a while before a timed round, so that both ways start from the same quiet state.
void settle()
{
    const QDeadlineTimer deadline(std::chrono::milliseconds(100));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

Seconds median(std::vector<Seconds> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A simulated light on loopback, its light object in the chunk size, and the image file.
class LoopbackLight final {
public:
    explicit LoopbackLight(int chunkSize)
        : m_simulated(*SimulatedProduct::named(QStringLiteral("Vantor Vell Rix")), QStringLiteral("SN-BENCH")),
          m_chunkSize(chunkSize)
    {
        TestFirmwareImage::write(imagePath(), TestFirmwareImage::make(imageSize, {2, 0, 0}, 300));
        m_simulated.setRestartDuration(std::chrono::milliseconds(1));
        QObject::connect(&m_simulated, &SimulatedLight::restarted, [this] { ++m_restarts; });
        m_listening = m_simulated.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        NetService service(QStringLiteral("Bench"), QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
        service.setHostName(m_simulated.address().toString());
        service.setPort(m_simulated.port());
        m_light = std::make_unique<FirmwareTestLight>(m_manager, service,
                                                      FirmwareTestLight::Constants{.chunkSize = chunkSize});
    }

    bool isListening() const { return m_listening; }
    SimulatedLight& simulated() { return m_simulated; }
    FirmwareTestLight& light() { return *m_light; }
    FirmwareUpdater& updater() { return FirmwareUpdater::forLight(*m_light); }
    std::unique_ptr<FirmwareUpdate> image() const { return FirmwareUpdate::load(imagePath(), m_chunkSize).take(); }

    int restarts() const { return m_restarts; }
    // The light took the whole image, installed it and is back from the restart after the one counted before the
    // round: ready for the next round.
    bool tookTheImage(int restartsBefore)
    {
        return runUntil(
                   [this, restartsBefore] { return m_restarts > restartsBefore && !m_simulated.isRestarting(); }) &&
               m_simulated.firmwareImage().size() == imageSize;
    }

private:
    QString imagePath() const { return m_folder.filePath(QStringLiteral("image.bin")); }

    QTemporaryDir m_folder;
    SimulatedLight m_simulated;
    int m_chunkSize;
    bool m_listening = false;
    int m_restarts = 0;
    SystemClock m_clock;
    NotificationCenter m_notificationCenter;
    TestDefaultsStore m_defaults;
    LightSceneServices m_scenes;
    DeviceServices m_services{m_clock, m_notificationCenter, m_defaults.preferences(), m_scenes};
    RecordingDeviceManagement m_manager{m_services};
    std::unique_ptr<FirmwareTestLight> m_light;
};

void FirmwareUploadOf1MiB(benchmark::State& state)
{
    const int chunkSize = static_cast<int>(state.range(0));
    LoopbackLight loopback(chunkSize);
    if (!loopback.isListening()) {
        state.SkipWithError("the simulated light cannot listen");
        return;
    }
    RecordingFirmwareDelegate delegate(loopback.light(), loopback.updater());

    Seconds slowest{0};
    for (auto _ : state) {
        state.PauseTiming();
        delegate.calls.clear();
        const int restarts = loopback.restarts();
        std::unique_ptr<FirmwareUpdate> update = loopback.image();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        loopback.updater().requestPrepareFirmwareUpdate(std::move(update));
        if (!runUntil([&delegate] { return delegate.calls.contains(QStringLiteral("firmwareUpdateDidExecute")); })) {
            state.SkipWithError("the upload did not end");
            break;
        }
        slowest = std::max<Seconds>(slowest, std::chrono::steady_clock::now() - started);
        state.PauseTiming();
        if (delegate.calls.last() != QStringLiteral("firmwareUpdateDidExecute") || !loopback.tookTheImage(restarts)) {
            state.SkipWithError("the light did not take the image");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>((imageSize + chunkSize - 1) / chunkSize + 2);
    state.counters["MiB_per_s"] = benchmark::Counter(static_cast<double>(imageSize) / (1024.0 * 1024.0),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    reportTarget(state, "slowest_s", slowest.count(), Seconds(target).count(), TargetBound::atMost);
}
BENCHMARK(FirmwareUploadOf1MiB)->Arg(8192)->Arg(4096)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void FirmwareUploadWithProgressShown(benchmark::State& state)
{
    LoopbackLight loopback(4096);
    if (!loopback.isListening()) {
        state.SkipWithError("the simulated light cannot listen");
        return;
    }
    QWidget settingsWindow;
    settingsWindow.resize(540, 620);
    settingsWindow.show();
    RecordingFirmwareDelegate delegate(loopback.light(), loopback.updater());
    std::vector<Seconds> alone;
    std::vector<Seconds> withSheet;

    // The upload alone, from the prepare request to the last piece taken.
    const auto uploadAlone = [&] {
        delegate.calls.clear();
        loopback.updater().setFirmwareDelegate(&delegate);
        const int restarts = loopback.restarts();
        std::unique_ptr<FirmwareUpdate> image = loopback.image();
        bool uploaded = false;
        settle();
        alone.push_back(timed([&] {
            loopback.updater().requestPrepareFirmwareUpdate(std::move(image));
            uploaded =
                runUntil([&delegate] { return delegate.calls.contains(QStringLiteral("firmwareDataUploaded")); });
        }));
        return uploaded && loopback.tookTheImage(restarts);
    };
    // The same through the sheet, shown over the window, from Update to the restarting step.
    const auto uploadWithSheet = [&] {
        FirmwareUpdateViewController sheet(loopback.light(), loopback.image(),
                                           FirmwareUpdateViewController::ImageOrigin::shipped, &settingsWindow);
        sheet.open();
        const int restarts = loopback.restarts();
        bool uploaded = false;
        // The sheet has shown and painted its first step before the user can press Update.
        settle();
        withSheet.push_back(timed([&] {
            sheet.confirmStep()->beginButton()->click();
            uploaded = runUntil([&sheet] { return sheet.step() == FirmwareUpdateViewController::Step::restarting; });
        }));
        return uploaded && loopback.tookTheImage(restarts);
    };

    for (auto _ : state) {
        // Each way goes first in every other round, so that neither gains from its place.
        const bool sheetFirst = withSheet.size() % 2 == 1;
        const bool uploaded = sheetFirst ? uploadWithSheet() && uploadAlone() : uploadAlone() && uploadWithSheet();
        if (!uploaded) {
            state.SkipWithError("an upload did not end");
            break;
        }
        state.SetIterationTime(withSheet.back().count());
    }
    if (alone.empty() || withSheet.size() != alone.size()) {
        return;
    }
    const double overhead = (median(withSheet) / median(alone) - 1.0) * 100.0;
    state.counters["alone_ms"] = median(alone).count() * 1000.0;
    state.counters["with_sheet_ms"] = median(withSheet).count() * 1000.0;
    reportTarget(state, "overhead_percent", overhead, sheetOverheadTarget, TargetBound::atMost);
}
BENCHMARK(FirmwareUploadWithProgressShown)
    ->Iterations(fullOrBrief(15, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
