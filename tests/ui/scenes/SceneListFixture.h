#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "tests/ui/devicelist/StoredFavoritesFixture.h"
#include "ui/scenes/SceneListModel.h"
#include "ui/scenes/SceneListViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>

#include <memory>
#include <vector>

// Scene lists over simulated strips on loopback, listed by the program's device manager, whose update tick uploads
// what the lists select and activate; the strips keep their favourites in the program's stores, render their script
// scenes with the shipped scripts, and the lists copy and paste through the desktop's clipboard. Alerts are answered
// as the test scripts them.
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
        return SceneEditorServices{manager(),
                                   m_services.services.preferences,
                                   m_alerts,
                                   m_services.clock,
                                   m_services.notificationCenter,
                                   m_sceneServices->library(),
                                   m_sceneServices->sceneArtwork(),
                                   QGuiApplication::clipboard()};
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
        return m_simulations.at(index)->requestsTo("PUT", QStringLiteral("/velbrin/lights"));
    }

    std::vector<std::unique_ptr<SceneListViewController>> m_lists;
};
