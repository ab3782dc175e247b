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

    // Loads every source with its include files. A script that fails to load is skipped (logged when log is set,
    // unless its identifier is ignored); of two scripts with one identifier the first stays, so a shipped script
    // always wins over a user's.
    static Scripts load(const QList<SceneScriptSource>& sources, ScriptWatchdog& watchdog, bool log);
    // The script of the identifier, else the one the parameters' "scene" names; the first in load order.
    static SceneScript* find(const Scripts& scripts, const QString& identifier,
                             const OptionalSceneParameters& parameters = std::nullopt);
};
