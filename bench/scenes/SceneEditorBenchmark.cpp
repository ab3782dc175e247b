// The scene editor of a strip that plays script scenes, as the user meets it: a scene chosen in the list until its
// parameter editors have painted (target: at most 50 ms), a parameter slider dragged at 60 moves a second (target: no
// move that keeps the main thread over 16 ms), and the one write of the favourites when the slider is let go. The
// strip is simulated on loopback and listed by the program's device manager; the list, its editors, the scene
// scripts and the favourites are the program's own.

#include "bench/support/WidgetBenchmarks.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/manager/DeviceManager.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/gallery/GalleryLights.h"
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "ui/scenes/SceneConfigUIController.h"
#include "ui/scenes/SceneListViewController.h"
#include "ui/scenes/SceneSliderParameterViewController.h"
#include "ui/sliders/IntegerSlider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// The shipped scene with the most parameters of its own, and the one chosen before it in each round.
const QString richestScene = QStringLiteral("Rainbow Pro");
const QString otherScene = QStringLiteral("Flow");
constexpr int dragMoves = 60;

// A shown scene list of the strip, as its scenes tab holds it.
class ShownSceneList final {
public:
    ShownSceneList() : m_lights(QStringLiteral("Strano Quen"), 1)
    {
        m_list = std::make_unique<SceneListViewController>(
            SceneEditorServices{m_lights.interfaceServices(), m_lights.sceneLibrary(), m_lights.sceneArtwork()});
        if (!m_lights.manager().devices().isEmpty()) {
            m_list->setRepresentedObject(m_lights.manager().devices().first());
        }
        m_list->resize(640, 400);
        m_list->show();
        QCoreApplication::processEvents();
    }

    ~ShownSceneList() { m_list.reset(); }
    ShownSceneList(const ShownSceneList&) = delete;
    ShownSceneList& operator=(const ShownSceneList&) = delete;

    SceneListViewController& list() { return *m_list; }

    // The id of the favourite of the named script; empty without one.
    QString sceneNamed(const QString& name)
    {
        FavoriteScenesManager* store = m_list->store();
        for (int index = 0; store != nullptr && index < store->scenesCount(); ++index) {
            if (store->scene(index)->name() == name) {
                return store->scene(index)->id();
            }
        }
        return {};
    }

    // The richest scene selected, the slider of its first "int" parameter; none, and the benchmark ended, without one.
    IntegerSlider* richestSlider(benchmark::State& state)
    {
        m_list->select(sceneNamed(richestScene));
        QCoreApplication::processEvents();
        for (const auto& editor : m_list->configUIController()->sceneParameterViewControllers()) {
            if (auto* slider = qobject_cast<SceneSliderParameterViewController*>(editor.data())) {
                return slider->slider();
            }
        }
        state.SkipWithError("the scene has no slider");
        return nullptr;
    }

private:
    GalleryLights m_lights;
    std::unique_ptr<SceneListViewController> m_list;
};

// Notes the first paint of the parameter grid after it was armed.
class GridPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<SceneParametersGridView*>(watched) != nullptr) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_SceneSelectedToEditorsPainted(benchmark::State& state)
{
    ShownSceneList shown;
    const QString richest = shown.sceneNamed(richestScene);
    const QString other = shown.sceneNamed(otherScene);
    if (richest.isEmpty() || other.isEmpty()) {
        state.SkipWithError("the strip has not both scenes");
        return;
    }
    for (auto _ : state) {
        shown.list().select(other);
        QCoreApplication::processEvents();
        GridPaint paint;
        qApp->installEventFilter(&paint);
        QElapsedTimer timer;
        timer.start();
        shown.list().select(richest);
        // Bounded: a grid that does not paint within a thousand turns of the event loop never will.
        for (int turn = 0; turn < 1000 && !paint.painted; ++turn) {
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = timer.nsecsElapsed();
        qApp->removeEventFilter(&paint);
        if (!paint.painted) {
            state.SkipWithError("the editors did not paint");
            break;
        }
        state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
    }
}
BENCHMARK(BM_SceneSelectedToEditorsPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

// Where the mouse holds the slider's knob at the given fraction of its track.
QPoint trackPoint(const IntegerSlider& slider, double fraction)
{
    return {static_cast<int>(fraction * (slider.width() - 1)), slider.height() / 2};
}

// One drag of 60 moves; the figure is the longest move, each move with the event-loop turn that follows it.
void BM_SliderDragLongestMove(benchmark::State& state)
{
    ShownSceneList shown;
    IntegerSlider* const slider = shown.richestSlider(state);
    if (slider == nullptr) {
        return;
    }
    for (auto _ : state) {
        QTest::mousePress(slider, Qt::LeftButton, {}, trackPoint(*slider, 0.0));
        qint64 longest = 0;
        for (int move = 1; move <= dragMoves; ++move) {
            QElapsedTimer timer;
            timer.start();
            QTest::mouseMove(slider, trackPoint(*slider, static_cast<double>(move) / dragMoves));
            QCoreApplication::processEvents();
            longest = std::max(longest, timer.nsecsElapsed());
        }
        state.SetIterationTime(static_cast<double>(longest) / 1e9);
        state.PauseTiming();
        QTest::mouseRelease(slider, Qt::LeftButton, {}, trackPoint(*slider, 1.0));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SliderDragLongestMove)->UseManualTime()->Unit(benchmark::kMillisecond);

// The slider let go after a drag: the one write of the favourites.
void BM_SliderReleaseWrite(benchmark::State& state)
{
    ShownSceneList shown;
    IntegerSlider* const slider = shown.richestSlider(state);
    if (slider == nullptr) {
        return;
    }
    bool atStart = true;
    for (auto _ : state) {
        const QPoint from = trackPoint(*slider, atStart ? 0.0 : 1.0);
        const QPoint to = trackPoint(*slider, atStart ? 1.0 : 0.0);
        atStart = !atStart;
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        QTest::mouseMove(slider, to);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SliderReleaseWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
