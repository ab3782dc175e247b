/*
 * Loads the scene scripts step by step on the main thread's event loop and answers questions about
 * them from the loaded set. Lookups go through script() and scenes(), which first finish any
 * loading still open, so both ways advance the same m_nextSource. Renderings are posted to a
 * renderer on a thread of its own and their results posted back. Colours and icons are kept in
 * caches keyed by the found script's own identifier, and script exceptions end in one handler that
 * drops repeats.
 */
#include "scenes/scripts/SceneScriptLibrary.h"

#include "foundation/lightvalues/LightScene.h"
#include "platform/MainThread.h"
#include "platform/ThreadSignalStack.h"
#include "scenes/scripts/SceneRenderer.h"

#include <QCoreApplication>

#include <algorithm>

QString SceneScriptLibrary::errorDomain()
{
    return QStringLiteral("com.trandel.Lumidock.ld.javascript");
}

SceneScriptLibrary::SceneScriptLibrary(const QList<SceneScriptSource>& sources, Clock& clock,
                                       std::chrono::milliseconds callLimit, QObject* parent)
    : QObject(parent), m_watchdog(clock, callLimit), m_sources(sources),
      m_reporter(
          [this](const QString& identifier, const QString& text) { handleJavaScriptException(identifier, text); })
{
    // The render thread's reports reach the main thread queued: it never waits for the report to be shown.
    m_renderer = new SceneRenderer(m_watchdog, [this](const QString& identifier, const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, identifier, text] { handleJavaScriptException(identifier, text); }, Qt::QueuedConnection);
    });
    // The renderer has no parent, as moveToThread() requires, so the thread's finished signal is
    // what deletes it.
    m_renderer->moveToThread(&m_renderThread);
    connect(&m_renderThread, &QThread::finished, m_renderer, &QObject::deleteLater);
    m_renderThread.setObjectName(QStringLiteral("Scene rendering"));
    ThreadSignalStack::prepareWhenStarted(m_renderThread);
    m_renderThread.start();
    // Queued, so the caller can connect to scenesLoaded after construction and still get it, even
    // when there are no scripts to load.
    QMetaObject::invokeMethod(this, &SceneScriptLibrary::loadNextScene, Qt::QueuedConnection);
}

SceneScriptLibrary::~SceneScriptLibrary()
{
    // A rendering under way ends within the watchdog's limit.
    m_renderThread.quit();
    // The renderer uses m_watchdog and its callbacks capture this, so the thread must have ended
    // before any member goes. Calls still queued to this object are dropped with it: a completion
    // that has not run by then never runs.
    m_renderThread.wait();
}

// With two scripts and no question in between, the turns are: engine, script 0, engine, script 1
// and scenesLoaded. A new turn is asked for only while something is left, so the signal comes
// once.
void SceneScriptLibrary::loadNextScene()
{
    // A question may have loaded the rest meanwhile; this turn was asked for all the same.
    if (!hasLoadedAllScenes()) {
        // Making the engine is about half of loading a script: it has a turn of its own, which keeps turns short.
        if (m_spareEngine) {
            // The index moves on whether or not the script loads, so a script that fails is passed
            // over and not tried again.
            loadScene(m_nextSource++);
        } else {
            m_spareEngine = SceneScript::makeEngine();
        }
    }
    if (hasLoadedAllScenes()) {
        emit scenesLoaded();
    } else {
        QMetaObject::invokeMethod(this, &SceneScriptLibrary::loadNextScene, Qt::QueuedConnection);
    }
}

// The reference stays valid for the library's life, and after the first call the set no longer
// grows.
const SceneScriptSet::Scripts& SceneScriptLibrary::scenes() const
{
    while (!hasLoadedAllScenes()) {
        loadScene(m_nextSource++);
    }
    return m_scenes;
}

void SceneScriptLibrary::loadScene(qsizetype index) const
{
    // On demand only the first script can get the spare engine; for the others the pointer is null
    // and loading makes an engine itself.
    if (SceneScript* added =
            SceneScriptSet::add(m_scenes, m_sources.at(index), m_watchdog, true, std::move(m_spareEngine))) {
        // Set only after loading, so what goes wrong while the files are evaluated does not reach
        // this reporter.
        added->setExceptionReporter(m_reporter);
    }
}

QList<SceneInfo> SceneScriptLibrary::availableScenes() const
{
    QList<SceneInfo> scenes;
    for (const std::unique_ptr<SceneScript>& scene : this->scenes()) {
        scenes.append({scene->name(), scene->identifier(), scene->supportsAI()});
    }
    // Names that differ only in case, such as "Aurora" and "aurora", compare equal and keep their
    // load order.
    std::stable_sort(scenes.begin(), scenes.end(), [](const SceneInfo& a, const SceneInfo& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return scenes;
}

QStringList SceneScriptLibrary::sceneIdentifiers() const
{
    QStringList identifiers;
    for (const std::unique_ptr<SceneScript>& scene : scenes()) {
        identifiers.append(scene->identifier());
    }
    return identifiers;
}

void SceneScriptLibrary::generateSceneRequest(const QString& scriptIdentifier, const SceneRequestInfo& info,
                                              Completion completion)
{
    MainThread::assertMainThread("SceneScriptLibrary::generateSceneRequest");
    const SceneScript* found = script(scriptIdentifier, std::nullopt);
    if (!found) {
        // The answer for an unknown script is queued too, so the completion never runs inside the
        // caller's own call.
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion)] { completion(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    SceneRenderer* renderer = m_renderer;
    // The source is copied into the call: the found script and its engine belong to the main
    // thread, and the renderer gets only the file paths to work from.
    QMetaObject::invokeMethod(renderer, [this, renderer, source = found->source(), scriptIdentifier, info,
                                         completion = std::move(completion)] {
        const std::optional<QByteArray> body = renderer->render(source, scriptIdentifier, info);
        QMetaObject::invokeMethod(
            this, [completion, body] { completion(body); }, Qt::QueuedConnection);
    });
}

SceneScript* SceneScriptLibrary::script(const QString& identifier, const OptionalSceneParameters& parameters) const
{
    return SceneScriptSet::find(scenes(), identifier, parameters);
}

std::optional<std::vector<SceneParameterConfig>>
SceneScriptLibrary::parameterConfigs(const QString& identifier, const OptionalSceneParameters& parameters)
{
    const SceneScript* found = script(identifier, parameters);
    return found ? std::optional(found->parameterConfigs()) : std::nullopt;
}

std::optional<QStringList> SceneScriptLibrary::colors(const QString& identifier,
                                                      const OptionalSceneParameters& parameters)
{
    SceneScript* found = script(identifier, parameters);
    if (!found) {
        return std::nullopt;
    }
    // The key is the found script's identifier, not the one asked for, because the lookup may have
    // gone by the parameters instead.
    if (const auto cached = m_sceneColorsCache.find(found->identifier()); cached != m_sceneColorsCache.end()) {
        return cached->second;
    }
    const std::optional<QStringList> colours = found->colors();
    // Only a successful answer is kept; after a failure the next question calls the script again.
    if (colours) {
        m_sceneColorsCache.emplace(found->identifier(), *colours);
    }
    return colours;
}

std::optional<qint64> SceneScriptLibrary::maxColorsForScene(const QString& identifier)
{
    const SceneScript* found = script(identifier, std::nullopt);
    if (!found) {
        return std::nullopt;
    }
    for (const SceneParameterConfig& config : found->parameterConfigs()) {
        // The first colour parameter decides: with a Color of limit 1 before a ColorList of limit
        // 8 the answer is 1.
        if (config.type() == SceneParameterConfig::ValueType::Color ||
            config.type() == SceneParameterConfig::ValueType::ColorList) {
            return config.max();
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> SceneScriptLibrary::iconDataForScene(const QString& identifier,
                                                               const OptionalSceneParameters& parameters)
{
    SceneScript* found = script(identifier, parameters);
    if (!found) {
        return std::nullopt;
    }
    // getIcon() takes nothing, so its answer is the script's for good.
    auto cached = m_iconCache.find(found->identifier());
    if (cached == m_iconCache.end()) {
        // A missing icon is stored as well, so unlike the colours a failed getIcon() is not called
        // again.
        cached = m_iconCache.emplace(found->identifier(), found->iconData()).first;
    }
    return cached->second;
}

std::optional<QImage> SceneScriptLibrary::iconForScene(const QString& identifier,
                                                       const OptionalSceneParameters& parameters)
{
    const SceneScript* found = script(identifier, parameters);
    if (!found) {
        return std::nullopt;
    }
    auto cached = m_imageCache.find(found->identifier());
    if (cached == m_imageCache.end()) {
        const std::optional<QByteArray> data = iconDataForScene(identifier, parameters);
        QImage image = data ? QImage::fromData(*data) : QImage();
        // Text that does not decode to an image is stored as nothing, which spares decoding it
        // again at each question.
        cached = m_imageCache.emplace(found->identifier(), image.isNull() ? std::nullopt : std::optional(image)).first;
    }
    return cached->second;
}

bool SceneScriptLibrary::supportsAI(const LightScene& scene) const
{
    // Must come before the parameters are dereferenced below, which counts on a script scene
    // having them.
    if (!scene.isJavascriptScene()) {
        return false;
    }
    const std::optional<QString> identifier = sceneID(*scene.sceneParameters());
    const SceneScript* found = identifier ? script(*identifier, scene.sceneParameters()) : nullptr;
    return found != nullptr && found->supportsAI();
}

std::optional<SceneParameters>
SceneScriptLibrary::parametersForAIScene(const QString& identifier, const SceneParameters& parameters,
                                         const std::optional<QList<AISceneColor>>& colors,
                                         std::optional<double> dynamism)
{
    // The lookup goes by the identifier alone; a "scene" entry in the parameters does not redirect
    // it.
    SceneScript* found = script(identifier, std::nullopt);
    return found ? found->parametersForAIColors(parameters, colors, dynamism) : std::nullopt;
}

void SceneScriptLibrary::handleJavaScriptException(const QString& identifier, const QString& text)
{
    // Returning before the text is recorded means that an exception met without a handler can
    // still be shown once a handler is set.
    if (!m_errorHandler) {
        return;
    }
    // Repeats are counted per script: the same text from a second script is shown again, while a
    // second time from the same script it is not.
    QStringList& handled = m_handledJavascriptErrors[identifier];
    if (handled.contains(text)) {
        return;
    }
    handled.append(text);
    m_errorHandler(QCoreApplication::translate("SceneScriptLibrary", "Error while evaluating javascript for scene: %1",
                                               "JS scene error")
                       .arg(text));
}
