#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "tests/support/LightRecords.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/gallery/GalleryLights.h"
#include "ui/scenes/ArtificialIntelligencePromptWindowController.h"
#include "ui/scenes/SceneListViewController.h"

#include <QCoreApplication>
#include <QListView>

#include <algorithm>
#include <memory>

namespace {

// The light as running its second favourite scene, which the list marks (a script scene's mark).
void showsRunning(LightDevice& light, FavoriteScenesManager& store)
{
    for (const bool confirmed : {true, false}) {
        const LightValues* values = confirmed ? light.originalLightValues() : light.currentLightValues();
        if (values == nullptr) {
            return;
        }
        std::unique_ptr<LightValues> running = values->copy();
        running->setScene(store.scene(std::min(1, store.scenesCount() - 1)));
        if (confirmed) {
            light.setOriginalLightValues(std::move(running), wholeRecordKey());
        } else {
            light.setCurrentLightValues(std::move(running), wholeRecordKey());
        }
    }
}

// The scenes tab's content for a light of the product running its second favourite, with its first favourite selected
// and its editor shown; with the keyboard's focus on the list (so on its selected item) when asked.
class SceneListContent final : public QWidget {
public:
    explicit SceneListContent(const QString& product, bool listFocused = false) : m_lights(product, 1)
    {
        m_list = new SceneListViewController(
            SceneEditorServices{m_lights.interfaceServices(), m_lights.sceneLibrary(), m_lights.sceneArtwork()}, this);
        if (!m_lights.manager().devices().isEmpty()) {
            LightDevice* light = m_lights.manager().devices().first();
            m_list->setRepresentedObject(light);
            if (FavoriteScenesManager* store = m_list->store(); store != nullptr && store->scenesCount() > 0) {
                showsRunning(*light, *store);
                m_list->select(store->favoriteSceneIdentifiers().first());
            }
        }
        // The editor follows the selection on the next turn of the event loop.
        QCoreApplication::processEvents();
        fillSample(*this, *m_list);
        if (listFocused) {
            m_list->scenesTableView()->setFocus(Qt::TabFocusReason);
        }
    }

    // The list follows the light and the services: it goes first.
    ~SceneListContent() override { delete m_list; }

private:
    GalleryLights m_lights;
    SceneListViewController* m_list = nullptr;
};

// The AI prompt sheet with a prompt typed; its service is never asked.
class PromptSheet final : public QWidget {
public:
    PromptSheet()
        : m_connector(ArtificialIntelligenceSceneConnector::Endpoints{}, QString(), std::nullopt,
                      m_lights.services().clock)
    {
        auto* sheet = new ArtificialIntelligencePromptWindowController(m_connector,
                                                                       m_lights.services().services.preferences, this);
        sheet->setWindowFlags(Qt::Widget);
        sheet->setPrompt(QStringLiteral("A calm sunset over the sea"));
        fillSample(*this, *sheet);
    }

private:
    GalleryLights m_lights{QStringLiteral("Strano Quen"), 0};
    ArtificialIntelligenceSceneConnector m_connector;
};

} // namespace

QList<GallerySample> scenesSamples()
{
    QList<GallerySample> samples;
    const struct {
        const char* name;
        const char* product;
    } lists[] = {{"scene list of a strip, classic scene", "Strano"},
                 {"scene list of a strip, script scene", "Strano Quen"}};
    for (const auto& list : lists) {
        samples.append(
            {QString::fromLatin1(list.name),
             [product = QString::fromLatin1(list.product)] { return std::make_unique<SceneListContent>(product); },
             QSize(540, 400)});
    }
    samples.append({QStringLiteral("scene list of a strip, focus on the selected scene"),
                    [] { return std::make_unique<SceneListContent>(QStringLiteral("Strano"), true); }, QSize(540, 400),
                    true});
    samples.append({QStringLiteral("AI prompt sheet"), [] { return std::make_unique<PromptSheet>(); }, QSize()});
    return samples;
}
