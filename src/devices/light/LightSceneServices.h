#pragma once

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/SceneGenerator.h"

#include <memory>

// What the lights use of the scenes layer: the renderer of script scenes and where the favourites stores come from.
// The scenes layer's real ones are installed at launch by the program (src/app); until a generator is installed no
// script scene is uploaded, and until a store factory is installed no light has favourites. Main thread only.
class LightSceneServices final {
public:
    // Nothing until one is installed.
    SceneGenerator* generator() const { return m_generator.get(); }
    void setGenerator(std::unique_ptr<SceneGenerator> generator);

    FavoriteColorsManager::Registry& favoriteColors() { return m_favoriteColors; }
    FavoriteScenesManager::Registry& favoriteScenes() { return m_favoriteScenes; }

private:
    std::unique_ptr<SceneGenerator> m_generator;
    FavoriteColorsManager::Registry m_favoriteColors;
    FavoriteScenesManager::Registry m_favoriteScenes;
};
