/*
 * Decides when an edited scene may leave for the light. The working scene, from the light's
 * current values, is compared with the confirmed one, from its original values, and the outcome is
 * fed as an event through handle into the state table in next. While the state is held, m_hold
 * keeps the light's values back; activating, skipping or losing the light drops it.
 * m_activatedScene remembers what was let through until the light confirms it, so that it is not
 * held again. Uploads of other lights are ignored.
 */
#include "ui/scenes/SceneActivation.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightValuesHold.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/scenes/SceneListModel.h"

namespace {

const LightScene* sceneOf(const LightValues* values)
{
    return values != nullptr ? values->scene() : nullptr;
}

// Both gone, or both there and the same, name included.
bool sameScene(const LightScene* working, const LightScene* confirmed)
{
    return (working == nullptr && confirmed == nullptr) ||
           (working != nullptr && confirmed != nullptr && working->isEqual(*confirmed));
}

} // namespace

// A pure table without side effects. Uploading is left only by uploadEnded or lightGone: an edit
// during an upload keeps the state at uploading, the end makes it free, and the evaluation that
// follows can make it held.
SceneActivation::State SceneActivation::next(State state, Event event)
{
    switch (event) {
    case Event::sceneMatches:
        return state == State::uploading ? State::uploading : State::free;
    case Event::sceneEdited:
        return state == State::uploading ? State::uploading : State::held;
    case Event::released:
        return state == State::uploading ? State::uploading : State::free;
    case Event::uploadBegan:
        return State::uploading;
    case Event::uploadEnded:
        // The working scene is looked at again next: an edit made meanwhile holds the values back then.
        return state == State::uploading ? State::free : state;
    case Event::lightGone:
        return State::free;
    }
    return state;
}

// Names count here, unlike in evaluateWorkingScene: a scene that differs only in its name gives
// unconfirmedChanges although its values are not held back.
SceneActivation::Page SceneActivation::page(State state, const LightScene* working, const LightScene* confirmed)
{
    if (state == State::uploading) {
        return Page::uploading;
    }
    return sameScene(working, confirmed) ? Page::nothingToActivate : Page::unconfirmedChanges;
}

SceneActivation::SceneActivation(SceneListModel& model, AlertPresenter& alerts, QObject* parent)
    : QObject(parent), m_model(model), m_alerts(alerts)
{
}

SceneActivation::~SceneActivation() = default;

void SceneActivation::setLight(LightDevice* light, FavoriteScenesManager* store)
{
    // Setting the same light again, perhaps with another store, keeps the state and the hold. For
    // a different light or none, the old hold is dropped while m_light still names the old light.
    if (light == nullptr || light != m_light) {
        handle(Event::lightGone);
        m_activatedScene.reset();
    }
    m_light = light;
    m_store = light != nullptr ? store : nullptr;
}

SceneActivation::Page SceneActivation::page() const
{
    return page(m_state, workingScene(), confirmedScene());
}

std::optional<QString> SceneActivation::confirmedIdentifier() const
{
    const LightScene* confirmed = confirmedScene();
    return usesJavascriptScenes() && confirmed != nullptr ? std::optional<QString>(confirmed->id()) : std::nullopt;
}

void SceneActivation::handle(Event event)
{
    const State from = m_state;
    m_state = next(from, event);
    // The hold exists only in the held state. Further edits keep the one already taken instead of
    // asking the light for another.
    if (m_state != State::held) {
        m_hold.reset();
    } else if (m_hold == nullptr && m_light != nullptr) {
        m_hold = m_light->holdLightValues();
    }
    // Sent only when uploading is entered or left, not for a repeated uploadBegan or a change
    // between free and held.
    if ((from == State::uploading) != (m_state == State::uploading)) {
        emit uploadingChanged(m_state == State::uploading);
    }
}

void SceneActivation::evaluateWorkingScene()
{
    if (m_light == nullptr) {
        return;
    }
    // A name alone is no change of what the light shows: a renamed scene goes out at once.
    const LightScene* working = workingScene();
    const LightScene* confirmed = confirmedScene();
    // Once confirmed, the activated copy has served. Kept longer, it would let that scene pass
    // without Activate after the light had confirmed a different one.
    if (m_activatedScene != nullptr && confirmed != nullptr && m_activatedScene->isEqual(*confirmed, true)) {
        m_activatedScene.reset();
    }
    // A missing scene counts as different. The lambda dereferences working, so the null check in
    // the condition below has to stand before its calls.
    const auto differsFrom = [working](const LightScene* scene) {
        return scene == nullptr || !working->isEqual(*scene, true);
    };
    // A scene is held only if it matches neither what the light confirmed nor what was activated
    // and still awaits confirmation.
    const bool edited =
        usesJavascriptScenes() && working != nullptr && differsFrom(confirmed) && differsFrom(m_activatedScene.get());
    handle(edited ? Event::sceneEdited : Event::sceneMatches);
}

void SceneActivation::workingSceneDidChange()
{
    // Evaluated before the list is searched, so a working scene without a row in the list is held
    // back as well.
    evaluateWorkingScene();
    const LightScene* working = workingScene();
    const std::optional<int> row = working != nullptr ? m_model.row(working->id()) : std::nullopt;
    if (!row) {
        return;
    }
    // The name is the favourites' own: the light's copy may carry the one it had before a rename.
    LightScene* listed = m_model.scene(*row);
    if (listed->isEqual(*working, true)) {
        return;
    }
    const QString name = listed->name();
    listed->update(*working);
    listed->setName(name);
    // The editor that changed the scene has mostly stored it already: write only what the favourites lack.
    if (m_store != nullptr) {
        const std::unique_ptr<LightScene> stored = m_store->scene(listed->id());
        if (stored == nullptr || !stored->isEqual(*listed)) {
            m_store->save(*listed);
        }
    }
}

void SceneActivation::activate()
{
    const LightScene* working = workingScene();
    // The copy is stored before the release, so an evaluation that follows already recognises the
    // scene as activated. It is a copy because the working scene can be edited further.
    m_activatedScene = working != nullptr ? working->copy() : nullptr;
    handle(Event::released);
}

void SceneActivation::willUploadScene(LightDevice* device)
{
    if (device != nullptr && device == m_light) {
        handle(Event::uploadBegan);
    }
}

void SceneActivation::didUploadScene(LightDevice* device)
{
    if (device == nullptr || device != m_light) {
        return;
    }
    // The upload has to end first: while the state is uploading, the evaluation at the end of this
    // method could not hold anything back.
    handle(Event::uploadEnded);
    // An answer that put the working values back (the light refused the scene, or its tries were given up) ends what
    // Activate let through: picked again, the scene waits for Activate once more.
    const LightScene* working = workingScene();
    if (m_activatedScene != nullptr && (working == nullptr || !working->isEqual(*m_activatedScene, true))) {
        m_activatedScene.reset();
    }
    evaluateWorkingScene();
}

void SceneActivation::renameScene(const QString& identifier, const QString& name)
{
    if (m_store == nullptr) {
        return;
    }
    // The favourites take the new name whether or not the light is playing the scene; the light is
    // given a renamed copy only when it is and the name differs.
    m_store->rename(identifier, name);
    const LightScene* working = workingScene();
    if (working != nullptr && working->id() == identifier && working->name() != name) {
        std::unique_ptr<LightScene> named = working->copy();
        named->setName(name);
        m_light->setScene(std::move(named));
    }
}

// Returns false only when the person cancels, and then nothing has changed. In the other cases the
// activated copy is forgotten and the hold released, so the caller may go on.
bool SceneActivation::confirmSkipActivatingScene(QWidget* asker)
{
    if (m_light == nullptr || !usesJavascriptScenes()) {
        return true;
    }
    const LightScene* working = workingScene();
    const LightScene* confirmed = confirmedScene();
    if (!sameScene(working, confirmed)) {
        // The question is asked only for edits to the confirmed scene itself. If another scene was
        // picked, or one side has none, the change is dropped without asking.
        if (working != nullptr && confirmed != nullptr && working->id() == confirmed->id()) {
            const char* comment = "Alert skip activating scene.";
            AlertPresenter::Alert alert;
            alert.messageText = tr("Skip Activating Scene?", comment);
            alert.informativeText = tr("Do you want to skip activating the scene \"%1\" and all its changes?", comment)
                                        .arg(working->name());
            alert.buttonTitles = {tr("Don't Activate"), tr("Cancel")};
            // Button 0 is the first title, "Don't Activate"; any other result keeps the edit and
            // its hold.
            if (m_alerts.runAlert(alert, asker).button != 0) {
                return false;
            }
        }
        // Without confirmed values, or when the confirmed scene has been deleted from the
        // favourites, there is nothing to go back to and the working scene stays.
        if (m_light->originalLightValues() != nullptr && isStillFavorite(confirmed)) {
            // Copied before the restore, because the confirmed scene belongs to the light's
            // values, which that call may replace.
            std::unique_ptr<LightScene> scene = confirmed != nullptr ? confirmed->copy() : nullptr;
            m_light->restoreConfirmedLightValues();
            if (scene != nullptr) {
                // The light confirmed the scene under the name it had then; a rename made since, while the edit was
                // held back, lives in the favourites and goes to the light with the restored scene.
                if (const std::unique_ptr<LightScene> stored =
                        m_store != nullptr ? m_store->scene(scene->id()) : nullptr) {
                    scene->setName(stored->name());
                }
                if (m_store != nullptr) {
                    m_store->save(*scene);
                }
                m_light->setScene(std::move(scene));
            }
        }
    }
    // Released only after the restore, since dropping the hold earlier could let the skipped edit
    // out to the light.
    m_activatedScene.reset();
    handle(Event::released);
    return true;
}

bool SceneActivation::usesJavascriptScenes() const
{
    return m_light != nullptr && m_light->useJavascriptScenes();
}

// The pointer leads into the light's own values, so it is fetched anew for each use and copied
// before anything is changed.
const LightScene* SceneActivation::workingScene() const
{
    return m_light != nullptr ? sceneOf(m_light->currentLightValues()) : nullptr;
}

const LightScene* SceneActivation::confirmedScene() const
{
    return m_light != nullptr ? sceneOf(m_light->originalLightValues()) : nullptr;
}

// No scene, or no store to look in, counts as still a favourite, so neither stands in the way of a
// restore.
bool SceneActivation::isStillFavorite(const LightScene* scene) const
{
    return scene == nullptr || m_store == nullptr || m_store->index(*scene).has_value();
}
