#include "scenes/scripts/SceneRenderer.h"

SceneRenderer::SceneRenderer(ScriptWatchdog& watchdog, SceneScript::ExceptionReporter reporter)
    : m_watchdog(watchdog), m_reporter(std::move(reporter))
{
}

SceneRenderer::~SceneRenderer() = default;

std::optional<QByteArray> SceneRenderer::render(const SceneScriptSource& source, const QString& scriptIdentifier,
                                                const SceneGenerator::SceneRequestInfo& info)
{
    SceneScript* script = SceneScriptSet::find(m_scripts, scriptIdentifier);
    if (!script) {
        // The main thread has logged what fails to load already.
        script = SceneScriptSet::add(m_scripts, source, m_watchdog, false);
        if (script) {
            script->setExceptionReporter(m_reporter);
        }
    }
    // The file may have been changed since the main thread read it.
    return script && script->identifier() == scriptIdentifier ? script->requestBody(info) : std::nullopt;
}
