/*
 * Fills and searches a vector of scripts that the caller owns, keeping no state of its own. Adding
 * loads the script first, because its identifier is only known afterwards, and a duplicate is
 * dropped without a log line.
 */
#include "scenes/scripts/SceneScriptSet.h"

#include "foundation/logging/Logger.h"

SceneScript* SceneScriptSet::add(Scripts& scripts, const SceneScriptSource& source, ScriptWatchdog& watchdog, bool log,
                                 std::unique_ptr<QJSEngine> engine)
{
    SceneScript::Loaded loaded = SceneScript::load(source, watchdog, log, std::move(engine));
    if (!loaded.script) {
        if (log && loaded.error != SceneScript::LoadError::ignoredIdentifier) {
            public_os_log(LogCategory::General, LogLevel::Error,
                          QStringLiteral("%1: could not load JavaScript from %2: %3")
                              .arg(QStringLiteral("loadJavaScriptScenes()"), source.path, loaded.message));
        }
        return nullptr;
    }
    if (find(scripts, loaded.script->identifier())) {
        return nullptr;
    }
    // The vector holds pointers, so the returned script stays at its address when later additions
    // make the vector grow.
    scripts.push_back(std::move(loaded.script));
    return scripts.back().get();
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
    // Consulted only after the whole set has no script of the given identifier, so a direct match
    // wins even over one loaded earlier that the parameters name.
    const std::optional<QString> fromParameters = parameters ? sceneID(*parameters) : std::nullopt;
    return fromParameters ? named(*fromParameters) : nullptr;
}
