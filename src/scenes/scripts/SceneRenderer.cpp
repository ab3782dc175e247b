#include "scenes/scripts/SceneRenderer.h"

SceneRenderer::SceneRenderer(QList<SceneScriptSource> sources, ScriptWatchdog& watchdog,
                             SceneScript::ExceptionReporter reporter)
    : m_sources(std::move(sources)), m_watchdog(watchdog), m_reporter(std::move(reporter))
{
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::load()
{
    // The main thread has logged what fails to load already.
    m_scripts = SceneScriptSet::load(m_sources, m_watchdog, false);
    for (const std::unique_ptr<SceneScript>& script : m_scripts) {
        script->setExceptionReporter(m_reporter);
    }
}

std::optional<QByteArray> SceneRenderer::render(const QString& scriptIdentifier,
                                                const SceneGenerator::SceneRequestInfo& info)
{
    SceneScript* script = SceneScriptSet::find(m_scripts, scriptIdentifier);
    return script ? script->requestBody(info) : std::nullopt;
}
