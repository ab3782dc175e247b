#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One loaded scene script as the favourites and the interface list it.
struct SceneInfo final {
    QString name;
    QString identifier;
    bool supportsAI = false;

    bool operator==(const SceneInfo&) const = default;
};

// What the favourites need of the scene script library: which scripts are installed. Main thread only.
class SceneScriptCatalog {
public:
    SceneScriptCatalog() = default;
    virtual ~SceneScriptCatalog() = default;
    SceneScriptCatalog(const SceneScriptCatalog&) = delete;
    SceneScriptCatalog& operator=(const SceneScriptCatalog&) = delete;
    SceneScriptCatalog(SceneScriptCatalog&&) = delete;
    SceneScriptCatalog& operator=(SceneScriptCatalog&&) = delete;

    // Every loaded script, sorted by name.
    virtual QList<SceneInfo> availableScenes() const = 0;
    // The identifiers of the loaded scripts, in load order.
    virtual QStringList sceneIdentifiers() const = 0;
};
