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

    int scenesCount();
    QStringList favoriteSceneIdentifiers() override;
    // A copy of the favourite at the index, or nothing.
    std::unique_ptr<LightScene> scene(int index) override;
    // A copy of the favourite with the id, or nothing.
    std::unique_ptr<LightScene> scene(const QString& identifier);
    std::optional<int> index(const LightScene& scene);

    // Removes the favourite with the scene's id; false when there is none (nothing written then).
    bool remove(const LightScene& scene, LightDevice* light);
    // Removes the favourite at the index, and writes the list in every case. When the light plays the removed
    // scene, it first plays the first remaining favourite, or (a strip) returns to a colour when none remains.
    bool removeScene(int index, LightDevice* light);
    // The scene ends at position to; indexes outside the list change nothing. Equal indexes write nothing.
    void moveScene(int from, int to);
    // Replaces the content of the favourite with the scene's id (steps, transition, parameters) by the scene's;
    // nothing for a scene the store refuses. The favourite keeps its own name: names belong to the store, which only
    // rename() and reset() change, while the scene handed in may be the light's or an editor's copy made before the
    // last rename.
    void save(const LightScene& scene);
    // As save(), but in memory only: for a quick run of changes (a slider being dragged), which would otherwise write
    // the file on every step. The next write of the list carries it; writeKept() ends the run.
    void keep(const LightScene& scene);
    // Gives the favourite with the id the name, writes the list and announces it; false when no favourite has the id.
    bool rename(const QString& identifier, const QString& name);
    // Writes the list when kept changes wait for it.
    void writeKept();
    // Adds a copy of the scene at the end (a favourite with its id moves to the end); nothing for a scene the store
    // refuses.
    void append(const LightScene& scene);
    // Stores the scene: true when the list changed, false when it was already stored alike or is refused. A scene
    // already among the favourites keeps the favourite's name, as with save().
    bool saveOrAppend(const LightScene& scene) override;
    // A new classic scene of one blue step, appended; the copy returned is the caller's.
    std::unique_ptr<LightScene> createNewScene();
    // A new script scene of the installed script, appended; nothing for an unknown script.
    std::unique_ptr<LightScene> createNewJavacsriptScene(const QString& scriptIdentifier);
    // Whether a shipped default scene has the scene's id.
    bool canReset(const LightScene& scene);
    // Makes the given scene (and the favourite with its id) the shipped default again and writes the list.
    bool reset(LightScene& scene);

    void loadScenesIfNeeded();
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
