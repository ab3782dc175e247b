#pragma once

#include "devices/light/FavoriteScenesManager.h"
#include "foundation/lightvalues/LightScene.h"

#include <QStringList>

#include <memory>

// Records the ids of the scenes a light stored as favourites, in the order stored; it lists none.
class RecordingFavoriteScenes final : public FavoriteScenesManager {
public:
    explicit RecordingFavoriteScenes(QStringList& saved) : m_saved(saved) {}
    bool saveOrAppend(const LightScene& scene) override
    {
        m_saved.append(scene.id());
        return true;
    }
    QStringList favoriteSceneIdentifiers() override { return {}; }
    std::unique_ptr<LightScene> scene(int) override { return nullptr; }

private:
    QStringList& m_saved;
};
