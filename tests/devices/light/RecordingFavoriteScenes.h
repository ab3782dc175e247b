#pragma once

#include "foundation/lightvalues/LightScene.h"
#include "tests/support/InertFavorites.h"

#include <QStringList>

// Records the ids of the scenes a light stored as favourites, in the order stored; it lists none.
class RecordingFavoriteScenes final : public InertFavoriteScenes {
public:
    explicit RecordingFavoriteScenes(QStringList& saved) : m_saved(saved) {}
    bool saveOrAppend(const LightScene& scene) override
    {
        m_saved.append(scene.id());
        return true;
    }

private:
    QStringList& m_saved;
};
