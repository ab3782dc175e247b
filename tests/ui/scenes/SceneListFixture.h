#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/ui/devicelist/StoredFavoritesFixture.h"
#include "ui/scenes/SceneConfigUIController.h"
#include "ui/scenes/SceneListCommands.h"
#include "ui/scenes/SceneListModel.h"
#include "ui/scenes/SceneListViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>

#include <memory>
#include <vector>

class ArtificialIntelligenceSceneConnector;

// Scene lists over simulated strips on loopback, listed by the program's device manager, whose update tick uploads
// what the lists select and activate; the strips keep their favourites in the program's stores, render their script
// scenes with the shipped scripts, and the lists copy and paste through the desktop's clipboard. Alerts are answered
// as the test scripts them, unless a test hands the lists a presenter of its own; the AI prompt is offered only to
// tests that hand them an AI service's client.
class SceneListFixture : public StoredFavoritesFixture {
protected:
    void SetUp() override
    {
        StoredFavoritesFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    void releaseViews() override { m_lists.clear(); }

    SceneEditorServices editorServices()
    {
        return SceneEditorServices{
            testInterfaceServices(m_rig.services(), m_rig.manager(), *m_presenter, m_helpLinks.links()),
            m_sceneServices->library(), m_sceneServices->sceneArtwork(), QGuiApplication::clipboard(), m_aiConnector};
    }

    // A shown scene list of the light, as the scenes tab hands it the light.
    SceneListViewController& showSceneList(LightDevice& light)
    {
        m_lists.push_back(std::make_unique<SceneListViewController>(editorServices()));
        SceneListViewController& list = *m_lists.back();
        list.setRepresentedObject(&light);
        list.resize(640, 400);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        return list;
    }

    // The names of the light's favourites in their order.
    static QStringList sceneNames(LightDevice& light)
    {
        FavoriteScenesStore& store = favoriteScenes(light);
        QStringList names;
        for (int index = 0; index < store.scenesCount(); ++index) {
            names.append(store.scene(index)->name());
        }
        return names;
    }

    // Clicks the row as the user does.
    static void clickRow(SceneListViewController& list, int row)
    {
        QListView* table = list.scenesTableView();
        const QRect rect = table->visualRect(list.scenesModel()->index(row));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static QString workingSceneId(const LightDevice& light)
    {
        const LightScene* scene = light.currentLightValues()->scene();
        return scene != nullptr ? scene->id() : QString();
    }

    QList<RecordedRequest> lightUploads(int index) const
    {
        return m_rig.simulations().at(index)->requestsTo("PUT", QStringLiteral("/velbrin/lights"));
    }

    // A new scene of the shipped script with that name on the script strip, selected in its shown list, with its
    // editors built.
    SceneListViewController& showNewScriptScene(const QString& scriptName)
    {
        m_light = m_rig.bringUpLights({"Strano Quen"}).first();
        SceneListViewController& list = showSceneList(*m_light);
        for (const SceneInfo& script : m_sceneServices->library().availableScenes()) {
            if (script.name == scriptName) {
                list.commands()->addJavascriptScene(script.identifier);
            }
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(list.selectedTabIdentifier(), QStringLiteral("scene"));
        return list;
    }

    template <typename Editor> Editor* editor(SceneListViewController& list)
    {
        for (const auto& each : list.configUIController()->sceneParameterViewControllers()) {
            if (auto* found = qobject_cast<Editor*>(each.data())) {
                return found;
            }
        }
        return nullptr;
    }

    std::unique_ptr<LightScene> stored(SceneListViewController& list)
    {
        return favoriteScenes(*m_light).scene(list.selectedScene()->id());
    }

    Json storedValue(SceneListViewController& list, const char* name)
    {
        const std::unique_ptr<LightScene> scene = stored(list);
        const auto found = scene->sceneParameters()->find(QString::fromLatin1(name));
        return found == scene->sceneParameters()->end() ? Json() : found->second.value();
    }

    AlertPresenter* m_presenter = &m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    ArtificialIntelligenceSceneConnector* m_aiConnector = nullptr;
    std::vector<std::unique_ptr<SceneListViewController>> m_lists;
    // The script strip of showNewScriptScene().
    LightDevice* m_light = nullptr;
};
