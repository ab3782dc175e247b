/*
 * Shows scene lists for simulated lights and reads back what they did. A list is built from the
 * rig's services, given its light and shown; tests then click rows, wait for activation, and
 * compare the light's working scene, its stored favourites and the requests that reached the
 * simulation. The rig owns the lists, while the lists borrow the rig's services.
 */
#include "tests/support/interfacerig/SceneListRig.h"

#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "ui/scenes/SceneListCommands.h"
#include "ui/scenes/SceneListModel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

SceneListRig::SceneListRig()
{
    QGuiApplication::clipboard()->clear();
}

SceneEditorServices SceneListRig::editorServices()
{
    return SceneEditorServices{m_interface.interfaceServices(*m_presenter), sceneServices().library(),
                               sceneServices().sceneArtwork(), QGuiApplication::clipboard(), m_aiConnector};
}

SceneListViewController& SceneListRig::showSceneList(LightDevice& light)
{
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    m_lists.push_back(std::make_unique<SceneListViewController>(editorServices()));
    SceneListViewController& list = *m_lists.back();
    list.setRepresentedObject(&light);
    list.resize(640, 400);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    return list;
}

SceneListViewController& SceneListRig::showNewScriptScene(const QString& scriptName)
{
    // Each call brings up another strip, and scriptStrip() then refers to the newest one.
    m_scriptStrip = lights().bringUpLights({"Strano Quen"}).first();
    SceneListViewController& list = showSceneList(*m_scriptStrip);
    for (const SceneInfo& script : sceneServices().library().availableScenes()) {
        if (script.name == scriptName) {
            // A name that no available script carries adds nothing, and the list is still
            // returned.
            list.commands()->addJavascriptScene(script.identifier);
        }
    }
    // Lets the events already queued run before the selected tab is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.selectedTabIdentifier(), QStringLiteral("scene"));
    return list;
}

QStringList SceneListRig::sceneNames(LightDevice& light)
{
    FavoriteScenesStore& store = favoriteScenes(light);
    QStringList names;
    for (int index = 0; index < store.scenesCount(); ++index) {
        names.append(store.scene(index)->name());
    }
    return names;
}

void SceneListRig::clickRow(SceneListViewController& list, int row)
{
    QListView* table = list.scenesTableView();
    // visualRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the list view itself.
    const QRect rect = table->visualRect(list.scenesModel()->index(row));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

QString SceneListRig::workingSceneId(const LightDevice& light)
{
    const LightScene* scene = light.currentLightValues()->scene();
    return scene != nullptr ? scene->id() : QString();
}

bool SceneListRig::untilActivated(SceneListViewController& list, LightDevice& light)
{
    return lights().advanceUntil([&list, &light] {
        const LightScene* working = light.currentLightValues()->scene();
        const LightScene* confirmed = light.originalLightValues()->scene();
        // Both scenes must exist: a light that has none in either set of values does not count as
        // activated. They are compared by content, since the working and the confirmed values hold
        // separate scene pointers.
        return !list.uploadingScene() && !light.updatingLightValues() && working != nullptr && confirmed != nullptr &&
               working->isEqual(*confirmed);
    });
}

QList<RecordedRequest> SceneListRig::lightUploads(int index) const
{
    return lights().simulations().at(index)->requestsTo("PUT", QStringLiteral("/velbrin/lights"));
}

std::unique_ptr<LightScene> SceneListRig::stored(SceneListViewController& list)
{
    // Looks the scene up by its id in the store instead of returning the list's own object, so
    // edits not yet stored show as a difference. The list needs a light and a selected scene.
    return favoriteScenes(*list.lightDevice()).scene(list.selectedScene()->id());
}

Json SceneListRig::storedValue(SceneListViewController& list, const char* name)
{
    const std::unique_ptr<LightScene> scene = stored(list);
    const auto found = scene->sceneParameters()->find(QString::fromLatin1(name));
    return found == scene->sceneParameters()->end() ? Json() : found->second.value();
}

void SceneListRig::release()
{
    // The lists go first because they hold services that belong to the interface rig.
    m_lists.clear();
    m_interface.release();
}
