#pragma once

#include "devices/light/LightStoreRegistry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class LightDevice;
class LightScene;

// A light's favourite scenes, one store per serial number. The scenes layer provides the stores; the light layer
// looks them up and adds scenes that lights play, and the interface edits them through this interface only.
class FavoriteScenesManager {
public:
    using Registry = LightStoreRegistry<FavoriteScenesManager, bool>;

    FavoriteScenesManager() = default;
    virtual ~FavoriteScenesManager() = default;
    FavoriteScenesManager(const FavoriteScenesManager&) = delete;
    FavoriteScenesManager& operator=(const FavoriteScenesManager&) = delete;
    FavoriteScenesManager(FavoriteScenesManager&&) = delete;
    FavoriteScenesManager& operator=(FavoriteScenesManager&&) = delete;

    // The light's store, from the registry of its manager's scene services (a factory of the serial number and the
    // light's useJavascriptScenes); nothing without a light, for a light without scenes, or before its serial number
    // is known (logged). Main thread only.
    static FavoriteScenesManager* manager(LightDevice* device);

    // The list loads on its first use, or here. Every scene handed out is an independent copy that belongs to the
    // caller; its changes reach the favourites only through the calls below.
    virtual void loadScenesIfNeeded() = 0;
    virtual int scenesCount() = 0;
    // The ids of the favourites in the user's order, loading the store first when it has not been loaded.
    virtual QStringList favoriteSceneIdentifiers() = 0;
    // A copy of the favourite at that position of the ids; nothing out of range or for an id without a scene.
    virtual std::unique_ptr<LightScene> scene(int index) = 0;
    // A copy of the favourite with the id, or nothing.
    virtual std::unique_ptr<LightScene> scene(const QString& identifier) = 0;
    // The position of the favourite with the scene's id, or nothing.
    virtual std::optional<int> index(const LightScene& scene) = 0;

    // Stores the scene as a favourite: replaces the favourite with its id, or appends it. False when nothing
    // changed or the scene cannot be stored. A favourite keeps its own name.
    virtual bool saveOrAppend(const LightScene& scene) = 0;
    // Adds a copy of the scene at the end (a favourite with its id moves to the end); nothing for a scene the store
    // refuses.
    virtual void append(const LightScene& scene) = 0;
    // A new scene of the store's kind, appended: a classic scene of one step, or a script scene of the installed
    // script (nothing for an unknown script). The copy returned is the caller's.
    virtual std::unique_ptr<LightScene> createNewScene() = 0;
    virtual std::unique_ptr<LightScene> createNewJavacsriptScene(const QString& scriptIdentifier) = 0;
    // Replaces the content of the favourite with the scene's id (steps, transition, parameters) by the scene's,
    // keeping the favourite's name; nothing for a scene the store refuses.
    virtual void save(const LightScene& scene) = 0;
    // As save(), but in memory only, for a quick run of changes (a slider being dragged); writeKept() ends the run.
    virtual void keep(const LightScene& scene) = 0;
    virtual void writeKept() = 0;
    // Gives the favourite with the id the name; false when no favourite has the id.
    virtual bool rename(const QString& identifier, const QString& name) = 0;
    // Removes the favourite at the index. When the light plays the removed scene, it first plays the first remaining
    // favourite, or returns to a colour when none remains.
    virtual bool removeScene(int index, LightDevice* light) = 0;
    // The scene ends at position to; indexes outside the list change nothing.
    virtual void moveScene(int from, int to) = 0;
    // Whether a shipped default scene has the scene's id; reset() makes the given scene (and the favourite with its
    // id) that default again.
    virtual bool canReset(const LightScene& scene) = 0;
    virtual bool reset(LightScene& scene) = 0;
};
