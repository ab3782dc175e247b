#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/support/interfacerig/InterfaceRig.h"
#include "ui/scenes/SceneConfigUIController.h"
#include "ui/scenes/SceneEditorServices.h"
#include "ui/scenes/SceneListViewController.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ArtificialIntelligenceSceneConnector;

// Scene lists over simulated strips on loopback, listed by the program's device manager, whose update tick uploads
// what the lists select and activate; the strips keep their favourites in the program's stores, render their script
// scenes with the shipped scripts, and the lists copy and paste through the desktop's clipboard, emptied for each
// rig. Alerts are answered as the test scripts them, unless the test hands the lists a presenter of its own; the AI
// prompt is offered only once the test hands them an AI service's client.
//
// Released in this order: the lists, then the interface rig's lights and scenes layer.
class SceneListRig final {
public:
    SceneListRig();

    LightRig& lights() { return m_interface.lights(); }
    const LightRig& lights() const { return m_interface.lights(); }
    TestSceneServices& sceneServices() { return m_interface.sceneServices(); }
    RecordingAlertPresenter& alerts() { return m_interface.alerts(); }
    InterfaceServices interfaceServices(AlertPresenter& alerts) { return m_interface.interfaceServices(alerts); }
    const HandledInput& handledInput() const { return m_interface.handledInput(); }
    // A scenes layer with the user's own scene scripts in the folder beside the shipped ones, for the lights brought
    // up from now on.
    void installSceneServices(const QString& userScenesFolder) { m_interface.installSceneServices(userScenesFolder); }

    // The lists made from now on ask through the presenter instead of alerts().
    void presentAlertsWith(AlertPresenter& presenter) { m_presenter = &presenter; }
    // The lists made from now on offer the AI prompt through the client; none: they offer no prompt.
    void offerAIPromptWith(ArtificialIntelligenceSceneConnector* connector) { m_aiConnector = connector; }

    SceneEditorServices editorServices();
    // A shown scene list of the light, as the scenes tab hands it the light.
    SceneListViewController& showSceneList(LightDevice& light);
    // A new scene of the shipped script with that name on a script strip brought up for it, selected in its shown
    // list, with its editors built.
    SceneListViewController& showNewScriptScene(const QString& scriptName);
    // The script strip of showNewScriptScene().
    LightDevice& scriptStrip() const { return *m_scriptStrip; }

    static FavoriteScenesStore& favoriteScenes(LightDevice& light) { return InterfaceRig::favoriteScenes(light); }
    // The names of the light's favourites in their order.
    static QStringList sceneNames(LightDevice& light);
    // Clicks the row as the user does.
    static void clickRow(SceneListViewController& list, int row);
    static QString workingSceneId(const LightDevice& light);
    // Until the light has confirmed its working scene and no scene uploads: what Activate let through has been
    // answered.
    bool untilActivated(SceneListViewController& list, LightDevice& light);
    // The uploads of working values the simulated light of the light with the index (in the order brought up) got.
    QList<RecordedRequest> lightUploads(int index) const;

    // The editor of that kind among the selected scene's parameter editors; none when there is none.
    template <typename Editor> static Editor* editor(SceneListViewController& list)
    {
        for (const auto& each : list.configUIController()->sceneParameterViewControllers()) {
            if (auto* found = qobject_cast<Editor*>(each.data())) {
                return found;
            }
        }
        return nullptr;
    }
    // The list's selected scene as its light's favourites keep it.
    static std::unique_ptr<LightScene> stored(SceneListViewController& list);
    // The stored value of the selected scene's parameter; null when it holds none.
    static Json storedValue(SceneListViewController& list, const char* name);

    void release();

private:
    InterfaceRig m_interface{InterfaceRig::Scenes::installed};
    AlertPresenter* m_presenter = &m_interface.alerts();
    ArtificialIntelligenceSceneConnector* m_aiConnector = nullptr;
    std::vector<std::unique_ptr<SceneListViewController>> m_lists;
    LightDevice* m_scriptStrip = nullptr;
};
