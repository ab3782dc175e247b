// The scene scripts. "loadShippedScripts" makes the library of the shipped scripts on this thread, as the program
// does at launch, and turns the event loop until every script is loaded; its counter "longestStretchMs" is the
// longest time this thread spent without coming back to its event loop meanwhile (making the library included).
// "artworkRightAfterStart" is the same while a favourite's artwork is asked for on every turn, as a row drawn at
// start-up does. "renderFullScene/<script>" renders the full scene of each shipped script for a strip of 300 LEDs on
// this thread, as the render thread does; "cachedColours" and "cachedIcon" are the lookups the interface makes for
// every scene it shows, once each script answered.

#include "foundation/lightvalues/LightScene.h"
#include "platform/SystemClock.h"
#include "scenes/scripts/SceneScript.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "scenes/scripts/ScriptWatchdog.h"
#include "ui/favorites/SceneArtwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

const QString shippedFolder = QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes");
const QString flow = QStringLiteral("com.trandel.ld.sc.flow");

// Makes the library and turns the event loop until every script is loaded, calling onTurn(library) after making it
// and after every turn, as the interface would ask on its turns.
template <typename OnTurn> void loadStepwise(benchmark::State& state, OnTurn onTurn)
{
    SystemClock clock;
    const QList<SceneScriptSource> sources = SceneScriptFolders::find(shippedFolder, QString());
    double longestMs = 0;
    const auto measure = [&longestMs](QElapsedTimer& stretch) {
        longestMs = std::max(longestMs, static_cast<double>(stretch.nsecsElapsed()) / 1e6);
        stretch.restart();
    };
    for (auto _ : state) {
        QElapsedTimer stretch;
        stretch.start();
        auto library = std::make_unique<SceneScriptLibrary>(sources, clock);
        onTurn(*library);
        measure(stretch);
        while (!library->hasLoadedAllScenes()) {
            QCoreApplication::processEvents();
            onTurn(*library);
            measure(stretch);
        }
        // The program keeps its scripts for its life: ending them is no part of loading.
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["scripts"] = static_cast<double>(sources.size());
    state.counters["longestStretchMs"] = longestMs;
}

void loadShippedScripts(benchmark::State& state)
{
    loadStepwise(state, [](SceneScriptLibrary&) {});
}
BENCHMARK(loadShippedScripts)->Unit(benchmark::kMillisecond);

// A favourite drawn on every turn from the start: its artwork waits for the library instead of loading it at once.
void artworkRightAfterStart(benchmark::State& state)
{
    const LightScene scene(QStringLiteral("favourite"), QStringLiteral("Evening"), sceneParametersForIdentifier(flow));
    loadStepwise(state, [&scene](SceneScriptLibrary& library) {
        LibrarySceneArtwork artwork(library);
        benchmark::DoNotOptimize(artwork.colorsForScene(scene));
        benchmark::DoNotOptimize(artwork.iconForScene(scene));
    });
}
BENCHMARK(artworkRightAfterStart)->Unit(benchmark::kMillisecond);

// The full scene of one shipped script for a strip of state.range(0) LEDs, rendered on this thread as the render
// thread renders it; the scene's parameters are the script's defaults.
void renderFullScene(benchmark::State& state, const QString& file)
{
    SystemClock clock;
    ScriptWatchdog watchdog(clock);
    SceneScript::Loaded loaded;
    for (const SceneScriptSource& source : SceneScriptFolders::find(shippedFolder, QString())) {
        if (QFileInfo(source.path).fileName() == file) {
            loaded = SceneScript::load(source, watchdog);
        }
    }
    if (!loaded.script) {
        state.SkipWithError(qPrintable(file + QStringLiteral(" did not load")));
        return;
    }
    SceneGenerator::SceneRequestInfo info;
    info.identifier = QStringLiteral("favourite");
    info.sceneName = QStringLiteral("Evening");
    info.ledCount = static_cast<int>(state.range(0));
    info.lightOn = true;
    info.brightness = 40;
    info.parameters = {{QStringLiteral("scene"), loaded.script->identifier()}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> body = loaded.script->requestBody(info);
        bytes = body ? static_cast<std::size_t>(body->size()) : 0;
    }
    if (bytes == 0) {
        state.SkipWithError(qPrintable(file + QStringLiteral(" rendered no body")));
    }
    state.counters["bodyBytes"] = static_cast<double>(bytes);
}

// One entry per shipped scene script, found in the folder, so that a script added later is measured as well.
const bool fullScenesRegistered = [] {
    const QStringList files = QDir(shippedFolder).entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String(".inc.js"))) {
            continue;
        }
        const std::string name = "renderFullScene/" + QFileInfo(file).completeBaseName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), renderFullScene, file)->Arg(300)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// A lookup of the library once the script answered it.
template <typename Lookup> void cachedLookup(benchmark::State& state, Lookup lookup)
{
    SystemClock clock;
    SceneScriptLibrary library(SceneScriptFolders::find(shippedFolder, QString()), clock);
    lookup(library);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(library));
    }
}

void cachedColours(benchmark::State& state)
{
    cachedLookup(state, [](SceneScriptLibrary& library) { return library.colors(flow, std::nullopt); });
}
BENCHMARK(cachedColours)->Unit(benchmark::kMicrosecond);

void cachedIcon(benchmark::State& state)
{
    cachedLookup(state, [](SceneScriptLibrary& library) { return library.iconForScene(flow, std::nullopt); });
}
BENCHMARK(cachedIcon)->Unit(benchmark::kMicrosecond);

} // namespace
