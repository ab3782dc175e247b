#pragma once

#include "devices/light/LightStoreRegistry.h"

#include <QStringList>

#include <memory>

class LightDevice;
class LightScene;

// A light's favourite scenes, one store per serial number. The scenes layer provides the stores; the light layer
// only looks them up and adds scenes that lights play.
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

    // Stores the scene as a favourite: replaces the favourite with its id, or appends it. False when nothing
    // changed or the scene cannot be stored.
    virtual bool saveOrAppend(const LightScene& scene) = 0;
    // The ids of the favourites in the user's order, loading the store first when it has not been loaded.
    virtual QStringList favoriteSceneIdentifiers() = 0;
    // A copy of the favourite at that position of the ids; nothing out of range or for an id without a scene.
    virtual std::unique_ptr<LightScene> scene(int index) = 0;
};
