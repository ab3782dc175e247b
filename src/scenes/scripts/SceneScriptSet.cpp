#include "scenes/scripts/SceneScriptSet.h"

#include "foundation/logging/Logger.h"

SceneScriptSet::Scripts SceneScriptSet::load(const QList<SceneScriptSource>& sources, ScriptWatchdog& watchdog,
                                             bool log)
{
    Scripts scripts;
    for (const SceneScriptSource& source : sources) {
        SceneScript::Loaded loaded = SceneScript::load(source, watchdog, log);
        if (!loaded.script) {
            if (log && loaded.error != SceneScript::LoadError::ignoredIdentifier) {
                public_os_log(LogCategory::General, LogLevel::Error,
                              QStringLiteral("%1: could not load JavaScript from %2: %3")
                                  .arg(QStringLiteral("loadJavaScriptScenes()"), source.path, loaded.message));
            }
            continue;
        }
        if (!find(scripts, loaded.script->identifier())) {
            scripts.push_back(std::move(loaded.script));
        }
    }
    return scripts;
}

SceneScript* SceneScriptSet::find(const Scripts& scripts, const QString& identifier,
                                  const OptionalSceneParameters& parameters)
{
    const auto named = [&scripts](const QString& wanted) -> SceneScript* {
        for (const std::unique_ptr<SceneScript>& script : scripts) {
            if (script->identifier() == wanted) {
                return script.get();
            }
        }
        return nullptr;
    };
    if (SceneScript* script = named(identifier)) {
        return script;
    }
    const std::optional<QString> fromParameters = parameters ? sceneID(*parameters) : std::nullopt;
    return fromParameters ? named(*fromParameters) : nullptr;
}
