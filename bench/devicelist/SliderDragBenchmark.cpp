// A brightness slider dragged in the popover's list (target: no stretch of the main thread over 16 ms, one frame at
// 60 Hz). The list shows two key lights, a ring light and a strip with scenes, simulated on loopback, in the rows
// the program makes (VantorTableCellView::maker) over the program's registered defaults, scene services and
// favourites. The first white light's brightness slider is dragged with the mouse for 2 s: a press, a move every
// 1/60 s sweeping the track end to end and back, a release. Meanwhile the manager ticks, uploads each change to the
// light and polls the lights, as it does while the popover is shown.
//
// "longestStretchMs" is the longest time the main thread stayed away from its event loop during the drag: from the
// first event it delivered in one turn of the loop to the end of the last one, the handlers and the painting they
// asked for included. "events" counts the mouse events the slider received, "uploads" the changes of light values
// the simulated lights received.

#include "app/AppDelegate.h"
#include "bench/support/BriefRun.h"
#include "bench/support/SimulatedFleet.h"
#include "bench/support/WidgetBenchmarks.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/config/ProgramConfiguration.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "scenes/services/SceneServices.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/timing/EventLoopWait.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/favorites/SceneArtwork.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/presentation/VelbrinLinkHelper.h"
#include "ui/sliders/BrightnessSlider.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

const QStringList products = {QStringLiteral("Vantor"), QStringLiteral("Vantor Vell"), QStringLiteral("Halvo"),
                              QStringLiteral("Strano")};
constexpr auto moveInterval = std::chrono::nanoseconds(1s) / 60;
// Past the drag's own span: a drag that stalls beyond this ends the benchmark with an error.
constexpr auto dragSlack = 10s;

// Follows the main thread's turns of its event loop. The dispatcher reports each turn (it is about to wait, or it
// woke); the events delivered between two reports are one stretch away from the loop. An event loop run inside a
// delivery (a modal dialog) counts as part of that delivery.
class MainThreadStretches final {
public:
    void delivering()
    {
        if (m_depth++ == 0 && !m_since) {
            m_since = SteadyClock::now();
        }
    }
    void delivered()
    {
        if (--m_depth == 0) {
            m_lastEnd = SteadyClock::now();
        }
    }
    void turn()
    {
        if (m_depth == 0 && m_since) {
            m_longest = std::max(m_longest, m_lastEnd - *m_since);
            m_since.reset();
        }
    }
    // Forgets what came before. Between two turns only.
    void restart()
    {
        m_since.reset();
        m_longest = SteadyClock::duration::zero();
    }
    SteadyClock::duration longest()
    {
        turn();
        return m_longest;
    }

private:
    int m_depth = 0;
    std::optional<SteadyClock::time_point> m_since;
    SteadyClock::time_point m_lastEnd;
    SteadyClock::duration m_longest = SteadyClock::duration::zero();
};

// Every event of the main thread passes through notify(): it marks the start and the end of each delivery.
class StretchMeasuringApplication final : public QApplication {
public:
    StretchMeasuringApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_stretches.turn(); });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_stretches.turn(); });
    }

    static MainThreadStretches& stretches() { return static_cast<StretchMeasuringApplication*>(qApp)->m_stretches; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        m_stretches.delivering();
        const bool handled = QApplication::notify(receiver, event);
        m_stretches.delivered();
        return handled;
    }

private:
    MainThreadStretches m_stretches;
};

// The popover shown over a started manager that lists the simulated lights, with the program's rows.
class ShownList final {
public:
    ShownList()
    {
        AppDelegate::registerDefaultPreferences(m_defaults.store());
        m_lights = addSimulatedLights(m_manager, products);
        if (!waitUntilListed(m_manager, static_cast<int>(products.size()))) {
            qFatal("the lights did not come up");
        }
        m_popover.setCellMaker(VantorTableCellView::maker(DeviceRowServices{
            {m_manager, m_defaults.preferences(), m_clock, m_alerts, m_notificationCenter, m_helpLinks},
            &m_sceneArtwork,
            [](LightDevice&, DeviceSettingsTab, bool) {}}));
        m_manager.addClient(m_popover);
        m_manager.start();
        m_popover.togglePopover(PopoverAnchor{QRect(700, 0, 22, 22)});
    }

    ~ShownList() { m_manager.stop(); }
    ShownList(const ShownList&) = delete;
    ShownList& operator=(const ShownList&) = delete;

    // The brightness slider of the first white light's row, once the popover is on screen and the scene scripts
    // have loaded; null when that did not happen.
    BrightnessSlider* whiteLightBrightnessSlider()
    {
        BrightnessSlider* slider = nullptr;
        waitUntil([this, &slider] {
            PopoverWindow* popover = m_popover.popover();
            if (popover == nullptr || popover->windowHandle() == nullptr || !popover->windowHandle()->isExposed() ||
                !m_sceneServices.library().hasLoadedAllScenes()) {
                return false;
            }
            for (const VantorTableCellView* row : popover->findChildren<VantorTableCellView*>()) {
                BrightnessSlider* candidate = row->widgets().brightnessSlider;
                if (row->colorTemperatureMode() && candidate != nullptr && candidate->isVisible()) {
                    slider = candidate;
                    return true;
                }
            }
            return false;
        });
        return slider;
    }

    // The changes of light values the simulated lights have received so far.
    qsizetype uploads() const
    {
        qsizetype count = 0;
        for (const auto& light : m_lights) {
            count += light->requestsTo("PUT", QStringLiteral("/velbrin/lights")).size();
        }
        return count;
    }

private:
    QTemporaryDir m_folder;
    TestDefaultsStore m_defaults;
    SystemClock m_clock;
    NotificationCenter m_notificationCenter;
    LightSceneServices m_lightScenes;
    DeviceServices m_services{m_clock, m_notificationCenter, m_defaults.preferences(), m_lightScenes};
    SceneServices m_sceneServices{m_lightScenes,
                                  m_clock,
                                  m_defaults.store(),
                                  m_notificationCenter,
                                  ProgramConfiguration(),
                                  QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes"),
                                  m_folder.filePath(QStringLiteral("scenes")),
                                  m_folder.filePath(QStringLiteral("data"))};
    LibrarySceneArtwork m_sceneArtwork{m_sceneServices.library()};
    DialogAlertPresenter m_alerts;
    // No help article is configured: the rows open none.
    HelpLinks m_helpLinks{std::nullopt};
    // Its browsers search nothing: the lights are handed to it.
    DeviceManager m_manager{m_services, [] { return std::make_unique<FakeServiceDiscovery>(); }};
    std::vector<std::unique_ptr<SimulatedLight>> m_lights;
    LumidockMainPopoverController m_popover{m_manager};
};

// Counts the mouse events a widget receives.
class MouseEventCount final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Drags a slider as the mouse does: a press at one end of its track, `moves` moves every 1/60 s (each sweep of the
// track from end to end takes a second), then the release. Each event is posted to the slider's window, which hands
// it on as it hands on the window system's input: to the widget under the pointer, then to the one pressed.
class SliderDrag final {
public:
    SliderDrag(QWidget& slider, int moves)
        : m_slider(&slider), m_window(slider.window()->windowHandle()), m_moves(moves)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_loop, [this] { next(); });
    }

    // Runs the event loop until the release has been delivered; false when the drag could not finish.
    bool run()
    {
        if (!m_slider || !m_window) {
            return false;
        }
        m_start = SteadyClock::now();
        post(QEvent::MouseButtonPress, 0.0);
        schedule();
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(m_moves * moveInterval + dragSlack),
                           &m_loop, [this] { m_loop.exit(1); });
        return m_loop.exec() == 0;
    }

private:
    void next()
    {
        if (m_posted < m_moves) {
            ++m_posted;
            post(QEvent::MouseMove, sweep(m_posted));
            schedule();
            return;
        }
        post(QEvent::MouseButtonRelease, sweep(m_posted));
        // Posted after the release, so delivered after it.
        QMetaObject::invokeMethod(
            &m_loop, [this] { m_loop.exit(0); }, Qt::QueuedConnection);
    }

    void schedule()
    {
        const auto due = m_start + (m_posted + 1) * moveInterval;
        m_timer.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(due - SteadyClock::now()), 0ms));
    }

    // Where along the track the pointer is after the move: 0 at the start, 1 at the end.
    static double sweep(int move)
    {
        const double phase = std::fmod(move * std::chrono::duration<double>(moveInterval).count(), 2.0);
        return phase <= 1.0 ? phase : 2.0 - phase;
    }

    void post(QEvent::Type type, double fraction)
    {
        if (!m_slider || !m_window) {
            m_loop.exit(1);
            return;
        }
        const QPointF local(m_slider->width() * (0.05 + 0.9 * fraction), m_slider->height() / 2.0);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QCoreApplication::postEvent(m_window,
                                    new QMouseEvent(type, m_slider->mapTo(m_slider->window(), local),
                                                    m_slider->mapToGlobal(local), button, buttons, Qt::NoModifier));
    }

    QPointer<QWidget> m_slider;
    QPointer<QWindow> m_window;
    const int m_moves;
    int m_posted = 0;
    SteadyClock::time_point m_start;
    QEventLoop m_loop;
    QTimer m_timer;
};

void SliderDragAt60EventsPerSecond(benchmark::State& state)
{
    const int moves = fullOrBrief(120, 12);
    ShownList list;
    BrightnessSlider* slider = list.whiteLightBrightnessSlider();
    if (slider == nullptr) {
        state.SkipWithError("the popover showed no white light's brightness slider");
        return;
    }
    MouseEventCount received;
    slider->installEventFilter(&received);
    const qsizetype uploadsBefore = list.uploads();
    SteadyClock::duration longest{};
    for (auto _ : state) {
        SliderDrag drag(*slider, moves);
        StretchMeasuringApplication::stretches().restart();
        if (!drag.run()) {
            state.SkipWithError("the drag did not finish");
            return;
        }
        longest = StretchMeasuringApplication::stretches().longest();
    }
    const qsizetype uploads = list.uploads() - uploadsBefore;
    if (received.count != moves + 2) {
        const std::string error = QStringLiteral("the slider received %1 of %2 mouse events")
                                      .arg(received.count)
                                      .arg(moves + 2)
                                      .toStdString();
        state.SkipWithError(error.c_str());
        return;
    }
    if (uploads == 0) {
        state.SkipWithError("no change reached the light");
        return;
    }
    state.counters["longestStretchMs"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["events"] = received.count;
    state.counters["uploads"] = static_cast<double>(uploads);
}
BENCHMARK(SliderDragAt60EventsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks<StretchMeasuringApplication>(argc, argv);
}
