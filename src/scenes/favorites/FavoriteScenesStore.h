#pragma once

#include "devices/light/FavoriteScenesManager.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class LightDevice;
class LightScene;
class NotificationCenter;
class SceneScriptCatalog;
class UserDefaults;
struct SceneInfo;

// A light's ordered favourite scenes, kept in the user defaults under "favoriteScenes_<serial>" as the JSON array of
// the scenes. A store holds one kind of scene for good: classic scenes, seeded from the shipped default scenes, or
// script scenes, seeded with one favourite per installed scene script; the scripts already offered to the light are
// kept under "loadedDefaultScenes_<serial>", so that a script installed later is offered once.
//
// The list loads on first use, scene by scene: a stored scene that does not read is logged and skipped, and stored
// text that did not read whole is kept aside under "unreadableFavoriteScenes_<serial>" before the list is written
// over it. Every change is written at once (but those kept in a quick run, see keep()) and announced once. Main thread
// only.
//
// The store hands out values: every scene it returns is an independent copy that belongs to the caller, which later
// changes of the store never touch (nor free) and whose own changes reach the favourites only through save(),
// saveOrAppend() or reset(). An editor holds its copy for as long as it likes.
class FavoriteScenesStore final : public FavoriteScenesManager {
public:
    // The scripts counted as offered when nothing else is known about a light.
    static const QStringList& builtInScriptIdentifiers();

    FavoriteScenesStore(const QString& serialNumber, bool useJavascriptScenes, UserDefaults& defaults,
                        NotificationCenter& notificationCenter, const SceneScriptCatalog& scripts);
    ~FavoriteScenesStore() override;
    FavoriteScenesStore(const FavoriteScenesStore&) = delete;
    FavoriteScenesStore& operator=(const FavoriteScenesStore&) = delete;
    FavoriteScenesStore(FavoriteScenesStore&&) = delete;
    FavoriteScenesStore& operator=(FavoriteScenesStore&&) = delete;

    const QString& device() const { return m_device; }
    bool useJavascriptScenes() const { return m_useJavascriptScenes; }

    // The shipped default scenes; none for a script store.
    const std::vector<std::unique_ptr<LightScene>>& defaultLightScenes();

    void loadScenesIfNeeded() override;
    int scenesCount() override;
    QStringList favoriteSceneIdentifiers() override;
    std::unique_ptr<LightScene> scene(int index) override;
    std::unique_ptr<LightScene> scene(const QString& identifier) override;
    std::optional<int> index(const LightScene& scene) override;

    // Removes the favourite with the scene's id; false when there is none (nothing written then).
    bool remove(const LightScene& scene, LightDevice* light);
    // Writes the list in every case; a strip without remaining favourites returns to a colour.
    bool removeScene(int index, LightDevice* light) override;
    // Equal indexes write nothing.
    void moveScene(int from, int to) override;
    // Names belong to the store, which only rename() and reset() change, while the scene handed in may be the
    // light's or an editor's copy made before the last rename.
    void save(const LightScene& scene) override;
    // The next write of the list carries the kept change.
    void keep(const LightScene& scene) override;
    // Writes the list and announces it.
    bool rename(const QString& identifier, const QString& name) override;
    // Writes the list when kept changes wait for it.
    void writeKept() override;
    void append(const LightScene& scene) override;
    // False also when the scene was already stored alike.
    bool saveOrAppend(const LightScene& scene) override;
    // A classic scene of one blue step.
    std::unique_ptr<LightScene> createNewScene() override;
    std::unique_ptr<LightScene> createNewJavacsriptScene(const QString& scriptIdentifier) override;
    bool canReset(const LightScene& scene) override;
    // Writes the list.
    bool reset(LightScene& scene) override;

    void setScenes(std::vector<std::unique_ptr<LightScene>> scenes);
    void saveScenes();
    void addMissingJavascriptScenes();
    // Whether the scene is of the store's kind and can be played: a classic scene needs a step, a script scene an
    // installed script. Refusals are logged.
    bool canImport(const LightScene& scene) const;
    void addNewlyAvailableJavascriptScenes();
    void addJavascriptSceneIfMissing(const SceneInfo& script);

private:
    // Replaces the content of the favourite with the scene's id in memory, keeping its name; false for a scene the
    // store refuses.
    bool replaceStored(const LightScene& scene);
    LightScene* storedScene(int index);
    LightScene* storedScene(const QString& identifier);
    std::optional<std::vector<std::unique_ptr<LightScene>>> decodeStoredScenes(const QString& text);
    void store(std::unique_ptr<LightScene> scene);
    void give(LightDevice& light, const QString& removedIdentifier);
    void didChange();

    std::optional<QStringList> m_identifiers;
    std::map<QString, std::unique_ptr<LightScene>> m_scenes;
    QString m_device;
    bool m_useJavascriptScenes;
    std::optional<std::vector<std::unique_ptr<LightScene>>> m_defaultLightScenes;
    bool m_keptUnwritten = false;
    // Stored text that did not read whole, until it is kept aside.
    std::optional<QString> m_unreadableText;
    UserDefaults& m_defaults;
    NotificationCenter& m_notificationCenter;
    const SceneScriptCatalog& m_scripts;
};
