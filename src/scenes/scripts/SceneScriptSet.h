#pragma once

#include "scenes/scripts/SceneScript.h"

#include <QList>

#include <memory>
#include <vector>

class ScriptWatchdog;

// The loaded scripts of one thread, in load order.
class SceneScriptSet final {
public:
    using Scripts = std::vector<std::unique_ptr<SceneScript>>;

    SceneScriptSet() = delete;

    // Loads one source with its include files into the set and returns the script added. A script that fails to load
    // is skipped (logged when log is set, unless its identifier is ignored); of two scripts with one identifier the
    // first stays, so a shipped script always wins over a user's. The script gets the engine when one is given (see
    // SceneScript::load).
    static SceneScript* add(Scripts& scripts, const SceneScriptSource& source, ScriptWatchdog& watchdog, bool log,
                            std::unique_ptr<QJSEngine> engine = nullptr);
    // The script of the identifier, else the one the parameters' "scene" names; the first in load order.
    static SceneScript* find(const Scripts& scripts, const QString& identifier,
                             const OptionalSceneParameters& parameters = std::nullopt);
};
