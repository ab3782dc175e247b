/*
 * Gathers favourite scenes from the strips' stores, turns them into JSON bytes and writes those to
 * a path. The three functions share no state and do not call one another: a caller hands the
 * scenes from collect() to encode() and the resulting bytes to write(). Failures travel back as
 * return values, so nothing here logs or shows them.
 */
#include "scenes/favorites/FavoriteScenesExport.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/products/StranoDevice.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"

#include <QSaveFile>

std::vector<std::unique_ptr<LightScene>> FavoriteScenesExport::collect(const QList<LightDevice*>& lights)
{
    std::vector<std::unique_ptr<LightScene>> scenes;
    for (LightDevice* light : lights) {
        // The cast also gives null for a null entry in the list, so such an entry is skipped
        // before supportsScenes() would dereference it.
        if (qobject_cast<StranoDevice*>(light) == nullptr || !light->supportsScenes()) {
            continue;
        }
        FavoriteScenesManager* store = FavoriteScenesManager::manager(light);
        if (store == nullptr) {
            continue;
        }
        const auto count = static_cast<int>(store->favoriteSceneIdentifiers().size());
        for (int index = 0; index < count; ++index) {
            if (std::unique_ptr<LightScene> scene = store->scene(index)) {
                scenes.push_back(std::move(scene));
            }
        }
    }
    return scenes;
}

std::optional<QByteArray> FavoriteScenesExport::encode(const std::vector<std::unique_ptr<LightScene>>& scenes,
                                                       QString* error)
{
    Json list = Json::array();
    for (const std::unique_ptr<LightScene>& scene : scenes) {
        std::optional<Json> json = scene->toJson(error);
        // One scene that fails drops the whole export, so a partial list is not passed off as
        // complete.
        if (!json) {
            return std::nullopt;
        }
        list.push_back(std::move(*json));
    }
    // The objects keep their members sorted; whole numbers are written as the stored favourites write them.
    return QByteArray::fromStdString(
        JsonCoding::withIntegralNumbers(list).dump(2, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> FavoriteScenesExport::write(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    // The order matters: the bytes go to a temporary file, and only commit() puts it in place of
    // the target. An early return leaves the target untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}
