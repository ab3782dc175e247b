// The list of lights as the user meets it: from the click to the popover's first paint with 20 simulated lights
// (target: at most 50 ms), and the process's resident memory with 50 simulated lights listed and the popover open
// (target: at most 80 MB). The lights answer over loopback; the manager and the list are the program's own.

#include "bench/support/SimulatedFleet.h"
#include "bench/support/WidgetBenchmarks.h"
#include "tests/support/timing/EventLoopWait.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/PopoverWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// Notes the first paint of the widget it watches.
class FirstPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_PopoverFirstPaint(benchmark::State& state)
{
    SimulatedFleet fleet(static_cast<int>(state.range(0)), QStringLiteral("Halvo"));
    LumidockMainPopoverController controller(fleet.manager());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        controller.togglePopover(PopoverAnchor{QRect(700, 0, 22, 22)});
        FirstPaint paint;
        controller.popover()->installEventFilter(&paint);
        if (!waitUntil([&paint] { return paint.painted; })) {
            state.SkipWithError("the popover never painted");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        controller.togglePopover(PopoverAnchor{});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PopoverFirstPaint)->Arg(20)->ArgName("lights")->UseManualTime()->Unit(benchmark::kMillisecond);

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

void BM_ResidentMemoryWithPopoverOpen(benchmark::State& state)
{
    SimulatedFleet fleet(static_cast<int>(state.range(0)), QStringLiteral("Halvo"));
    LumidockMainPopoverController controller(fleet.manager());
    controller.togglePopover(PopoverAnchor{QRect(700, 0, 22, 22)});
    waitUntil([&controller] { return controller.isShown(); });
    for (auto _ : state) {
        benchmark::DoNotOptimize(residentKilobytes());
    }
    state.counters["rss_MB"] = static_cast<double>(residentKilobytes()) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryWithPopoverOpen)->Arg(50)->ArgName("lights")->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
