#pragma once

#include "devices/light/SceneGenerator.h"
#include "scenes/scripts/SceneScriptCatalog.h"
#include "scenes/scripts/SceneScriptSet.h"
#include "scenes/scripts/ScriptWatchdog.h"

#include <QImage>
#include <QObject>
#include <QThread>

#include <functional>
#include <map>
#include <memory>

class LightScene;
class SceneRenderer;

// The program's scene scripts, loaded once and kept for the library's life.
//
// Making a script's engine and evaluating its files takes some milliseconds, so the main thread loads the scripts on
// turns of its event loop after the library is made, in load order, and stays responsive meanwhile: one turn makes
// an engine, the next loads a script into it. A question that needs the scripts (which scenes there are, a lookup, a
// rendering) loads the rest at once first, so every answer is the one of a fully loaded library; whoever can wait
// asks after scenesLoaded instead.
//
// Two sets of engines hold the scripts (an engine belongs to one thread): the main thread's answer the names,
// colours, icons and AI parameters; the render thread's render the request bodies of the lights, which come back to
// the main thread queued. Script exceptions of both are logged every time and shown once per script and text through
// the error handler, on the main thread: the render thread queues them and goes on, so no thread ever waits for
// another. Main thread only, apart from what the render thread does on its own.
class SceneScriptLibrary final : public QObject, public SceneGenerator, public SceneScriptCatalog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneScriptLibrary)

public:
    // Receives the text shown to the user, "Error while evaluating javascript for scene: <exception>".
    using ErrorHandler = std::function<void(const QString& localizedDescription)>;
    // The error domain of that text, code 0.
    static QString errorDomain();

    SceneScriptLibrary(const QList<SceneScriptSource>& sources, Clock& clock,
                       std::chrono::milliseconds callLimit = ScriptWatchdog::defaultLimit, QObject* parent = nullptr);
    ~SceneScriptLibrary() override;

    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }

    // Whether every script has been loaded, by the turns of the event loop or on demand.
    bool hasLoadedAllScenes() const { return m_nextSource == m_sources.size(); }

    QList<SceneInfo> availableScenes() const override;
    QStringList sceneIdentifiers() const override;
    QStringList sceneScriptIdentifiers() const override { return sceneIdentifiers(); }

    // Renders on the render thread; the completion runs on the main thread, with nothing for an unknown script.
    void generateSceneRequest(const QString& scriptIdentifier, const SceneRequestInfo& info,
                              Completion completion) override;

    // The lookups find the script of the identifier, else the one the parameters' "scene" names.
    std::optional<std::vector<SceneParameterConfig>> parameterConfigs(const QString& identifier,
                                                                      const OptionalSceneParameters& parameters);
    // Computed once per script, whatever the parameters.
    std::optional<QStringList> colors(const QString& identifier, const OptionalSceneParameters& parameters);
    // The limit of the script's first colour parameter.
    std::optional<qint64> maxColorsForScene(const QString& identifier);
    // The script's icon text, read once per script.
    std::optional<QByteArray> iconDataForScene(const QString& identifier, const OptionalSceneParameters& parameters);
    // The icon as an image; nothing when its text is no image.
    std::optional<QImage> iconForScene(const QString& identifier, const OptionalSceneParameters& parameters);
    // Whether the scene can take an AI palette: a script scene whose "scene" text names a loaded script (found as the
    // lookups find it) that turns palettes into parameters.
    bool supportsAI(const LightScene& scene) const;
    std::optional<SceneParameters> parametersForAIScene(const QString& identifier, const SceneParameters& parameters,
                                                        const std::optional<QList<AISceneColor>>& colors,
                                                        std::optional<double> dynamism);

signals:
    // Once every script is loaded, on a turn of the event loop (never inside a question).
    void scenesLoaded();

private:
    // Loads the next script and asks the event loop for another turn while any is left.
    void loadNextScene();
    // Finishes the loading: what a question about the scripts needs.
    const SceneScriptSet::Scripts& scenes() const;
    void loadScene(qsizetype index) const;
    SceneScript* script(const QString& identifier, const OptionalSceneParameters& parameters) const;
    void handleJavaScriptException(const QString& identifier, const QString& text);

    // Loading on demand finishes in const lookups; the answers are those of a library loaded from the start.
    mutable ScriptWatchdog m_watchdog;
    const QList<SceneScriptSource> m_sources;
    SceneScript::ExceptionReporter m_reporter;
    mutable SceneScriptSet::Scripts m_scenes;
    mutable qsizetype m_nextSource = 0;
    // Made on a turn of its own for the next script to load.
    mutable std::unique_ptr<QJSEngine> m_spareEngine;
    QThread m_renderThread;
    SceneRenderer* m_renderer;
    ErrorHandler m_errorHandler;
    std::map<QString, QStringList> m_handledJavascriptErrors;
    std::map<QString, QStringList> m_sceneColorsCache;
    std::map<QString, std::optional<QByteArray>> m_iconCache;
    std::map<QString, std::optional<QImage>> m_imageCache;
};
