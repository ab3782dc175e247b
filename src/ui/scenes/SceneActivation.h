#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AlertPresenter;
class FavoriteScenesManager;
class LightDevice;
class LightScene;
class LightValuesHold;
class QWidget;
class SceneListModel;

// What the scene list does with its light's working scene, without the list's widgets: when the light's values are
// held back, what the Activate area shows, the write-back of the working scene into the list and the favourites,
// the rename of the copy the light plays, and the question before the window closes on an unactivated scene.
//
// Lights that play script scenes render a scene in the program and upload it whole, so for them an edit of the
// working scene (a scene selected, a parameter edited, wherever the edit came from) waits for Activate. States:
// free (nothing held) -> (the working scene differs from the confirmed one by more than its name) held, which owns a
// LightValuesHold on the light -> (Activate, the scene matching again, or the edit skipped) free; the light's upload
// of its values -> uploading, in which no edit holds anything back -> (the light answered) free, and the working
// scene decides again. Letting go of the light ends every state, and the hold with it. Classic strips upload every
// change at once: their scenes never count as edited, so they are never held.
//
// The scene Activate let through counts as no edit until the light has taken it (or the light is let go of): the light
// sends it on its next tick, and an answer to an earlier upload that comes in between, which makes the working scene
// be looked at again, must not hold it back once more. An answer that leaves another working scene (the light refused
// the scene and the working values went back) ends it.
//
// Main thread only.
class SceneActivation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneActivation)

public:
    enum class State { free, held, uploading };
    enum class Event {
        // The working scene was looked at again: it matches the confirmed one (or is gone), or it does not.
        sceneMatches,
        sceneEdited,
        // Activate, or the edit skipped as the window closes: the hold goes, an upload under way goes on.
        released,
        uploadBegan,
        uploadEnded,
        // The list let go of the light.
        lightGone,
    };
    // The state the event leads to.
    static State next(State state, Event event);

    // The page of the Activate area, by its index.
    enum class Page {
        // The light's working scene differs from its confirmed one: the Activate button.
        unconfirmedChanges = 0,
        // An upload is under way.
        uploading = 1,
        // Nothing to activate.
        nothingToActivate = 2,
    };
    // The page for the state and the light's working and confirmed scenes.
    static Page page(State state, const LightScene* working, const LightScene* confirmed);

    // The alerts ask before an edit of the confirmed scene is dropped.
    SceneActivation(SceneListModel& model, AlertPresenter& alerts, QObject* parent = nullptr);
    ~SceneActivation() override;

    // The light whose working scene the list edits, with its favourites; none lets go of the light it had.
    void setLight(LightDevice* light, FavoriteScenesManager* store);

    State state() const { return m_state; }
    Page page() const;
    // The id of the scene the light has confirmed, for the list's mark; none for a classic strip.
    std::optional<QString> confirmedIdentifier() const;

    // The working scene changed: held back when edited, and its edit copied into the list's row and the favourites
    // (under the favourites' name).
    void workingSceneDidChange();
    // Lets the light upload its working scene once.
    void activate();
    void willUploadScene(LightDevice* device);
    void didUploadScene(LightDevice* device);
    // Names the favourite and the light's playing copy of it, whose name goes to the light with every upload.
    void renameScene(const QString& identifier, const QString& name);
    // Drops an unactivated edit before the window closes, asking the user (over the asker) when the confirmed scene
    // itself was edited; false when the user keeps the window. The light returns to its confirmed values unless
    // their scene is no longer a favourite.
    bool confirmSkipActivatingScene(QWidget* asker);

signals:
    void uploadingChanged(bool uploading);

private:
    void handle(Event event);
    void evaluateWorkingScene();
    bool usesJavascriptScenes() const;
    const LightScene* workingScene() const;
    const LightScene* confirmedScene() const;
    // Whether the scene is still among the favourites: a deleted scene is not played again.
    bool isStillFavorite(const LightScene* scene) const;

    SceneListModel& m_model;
    AlertPresenter& m_alerts;
    QPointer<LightDevice> m_light;
    FavoriteScenesManager* m_store = nullptr;
    State m_state = State::free;
    // Lives exactly while the state is held.
    std::unique_ptr<LightValuesHold> m_hold;
    // The working scene as Activate let it through, until the light confirms it.
    std::unique_ptr<LightScene> m_activatedScene;
};
