// A light's settings window as the user meets it: from the click that opens it to its first paint (target: at most
// 50 ms), for a key light on its general tab, a ring light with a battery on its general tab and a strip on its
// colours tab. Each light is simulated on loopback and listed by the program's device manager; the window, its tabs
// and the colour selection are the program's own, opened as the rows open them and run in their modal loop. Each
// round ends the window once it painted, so the next one opens anew.

#include "bench/support/SimulatedFleet.h"
#include "bench/support/WidgetBenchmarks.h"
#include "devices/light/LightDevice.h"
#include "tests/support/interfacerig/RecordingFirmwareUpdateFlow.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/kit/HandledInput.h"
#include "ui/presentation/VelbrinLinkHelper.h"
#include "ui/settings/LightSettingsServices.h"
#include "ui/settings/LightSettingsWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A window that has not painted by then never will: it is closed, and the round reports an error.
constexpr auto paintBound = 10s;

struct WindowCase {
    QString product;
    DeviceSettingsTab tab;
};

const std::vector<WindowCase> windowCases = {
    {QStringLiteral("Vantor"), DeviceSettingsTab::General},
    {QStringLiteral("Halvo Vell"), DeviceSettingsTab::General},
    {QStringLiteral("Strano"), DeviceSettingsTab::Colors},
};

// Notes when a settings window first paints, from the start of the round, and then closes it, which ends the
// window's modal loop.
class FirstPaintOfSettings final : public QObject {
public:
    std::optional<qint64> paintedAfterNs;
    QElapsedTimer sinceOpening;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !paintedAfterNs && widget != nullptr) {
            if (auto* window = qobject_cast<LightSettingsWindowController*>(widget->window())) {
                paintedAfterNs = sinceOpening.nsecsElapsed();
                QTimer::singleShot(0, window, [window = QPointer<LightSettingsWindowController>(window)] {
                    if (window) {
                        window->close();
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_SettingsWindowFirstPaint(benchmark::State& state)
{
    const WindowCase& windowCase = windowCases.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(windowCase.product.toStdString());
    SimulatedFleet fleet({windowCase.product});
    LightDevice& light = *fleet.manager().devices().first();
    DialogAlertPresenter alerts;
    HelpLinks helpLinks(std::nullopt);
    const HandledInput input;
    RecordingFirmwareUpdateFlow firmwareUpdates;
    LightSettingsServices services{
        {fleet.manager(), fleet.preferences(), fleet.clock(), alerts, fleet.notificationCenter(), helpLinks},
        input,
        firmwareUpdates};
    services.makeTabContent = ColorSelectionViewController::colorsTabMaker();
    for (auto _ : state) {
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] {
            if (auto* window = qobject_cast<LightSettingsWindowController*>(QApplication::activeModalWidget())) {
                window->close();
            }
        });
        bound.start(paintBound);
        FirstPaintOfSettings paint;
        qApp->installEventFilter(&paint);
        paint.sinceOpening.start();
        LightSettingsWindowController::openDeviceSettings(services, light, nullptr, windowCase.tab, false);
        qApp->removeEventFilter(&paint);
        if (!paint.paintedAfterNs) {
            state.SkipWithError("the settings window closed without painting");
            break;
        }
        state.SetIterationTime(static_cast<double>(*paint.paintedAfterNs) / 1e9);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SettingsWindowFirstPaint)
    ->DenseRange(0, static_cast<int>(windowCases.size()) - 1)
    ->ArgName("light")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
