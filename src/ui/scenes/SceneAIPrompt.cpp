#include "ui/scenes/SceneAIPrompt.h"

#include "devices/light/LightDevice.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/SceneParameters.h"
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/scenes/ArtificialIntelligencePromptWindowController.h"
#include "ui/scenes/SceneListViewController.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The colours asked for a scene whose script names no limit.
constexpr qint64 defaultMaxColors = 6;

// The script a scene is made by; none for a classic scene.
std::optional<QString> scriptIdentifier(const LightScene* scene)
{
    return scene != nullptr && scene->sceneParameters() ? sceneID(*scene->sceneParameters()) : std::nullopt;
}

} // namespace

SceneAIPrompt::SceneAIPrompt(SceneListViewController& list) : QObject(&list), m_list(list), m_button(new QToolButton)
{
    m_button->setText(tr("Colours from a Description…", "AI prompt button"));
    m_button->setAccessibleName(tr("Colours from a Description", "AI prompt button"));
    m_button->setToolTip(tr("Let the AI suggest the scene's colours from a description", "AI prompt button"));
    connect(m_button, &QToolButton::clicked, this, &SceneAIPrompt::showAIControllerAction);
}

SceneAIPrompt::~SceneAIPrompt()
{
    // The sheet belongs to the settings window, which may outlive the list.
    delete m_aiController.data();
}

ArtificialIntelligencePromptWindowController* SceneAIPrompt::aiController() const
{
    return m_aiController;
}

QWidget* SceneAIPrompt::makeButtonRow()
{
    auto* row = new QWidget;
    row->setFixedHeight(parametersTopWithButton - parametersTopWithoutButton);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addStretch();
    layout->addWidget(m_button);
    row->setVisible(false);
    m_buttonRow = row;
    return row;
}

bool SceneAIPrompt::serviceConfigured() const
{
    const ArtificialIntelligenceSceneConnector* connector = m_list.services().aiConnector;
    return connector != nullptr &&
           connector->isConfigured(m_list.services().preferences.boolValue(DefaultsKey::useStagingAIConnectorURL));
}

void SceneAIPrompt::update()
{
    const LightScene* scene = m_list.selectedScene();
    m_selectedSceneSupportsAI = scene != nullptr && m_list.services().library.supportsAI(*scene) && serviceConfigured();
    if (m_buttonRow) {
        m_buttonRow->setVisible(m_selectedSceneSupportsAI);
    }
}

void SceneAIPrompt::setUploadingScene(bool uploading)
{
    m_button->setEnabled(!uploading);
}

void SceneAIPrompt::showAIControllerAction()
{
    const std::optional<QString> identifier = scriptIdentifier(m_list.selectedScene());
    if (m_aiController || !identifier || !m_selectedSceneSupportsAI || !serviceConfigured()) {
        return;
    }
    const SceneEditorServices& services = m_list.services();
    auto* sheet =
        new ArtificialIntelligencePromptWindowController(*services.aiConnector, services.preferences, m_list.window());
    sheet->setMaxColors(services.library.maxColorsForScene(*identifier).value_or(defaultMaxColors));
    m_aiController = sheet;
    services.alerts.beginSheet(*sheet, [self = QPointer<SceneAIPrompt>(this)](int result) {
        if (self) {
            self->sheetDidEnd(result);
        }
    });
}

void SceneAIPrompt::sheetDidEnd(int result)
{
    const QPointer<ArtificialIntelligencePromptWindowController> sheet = m_aiController;
    m_aiController = nullptr;
    if (!sheet) {
        return;
    }
    if (result == QDialog::Accepted) {
        windowControllerDidGetResult(*sheet);
    }
    sheet->deleteLater();
}

void SceneAIPrompt::windowControllerDidGetResult(const ArtificialIntelligencePromptWindowController& sheet)
{
    LightScene* scene = m_list.selectedScene();
    const std::optional<QString> identifier = scriptIdentifier(scene);
    if (!sheet.colors() || !identifier) {
        return;
    }
    // The palette makes a scene of its own: what the script does not set from it starts at the script's default.
    std::optional<SceneParameters> parameters = m_list.services().library.parametersForAIScene(
        *identifier, sceneParametersForIdentifier(*identifier), sheet.colors(), sheet.dynamism());
    if (!parameters) {
        return;
    }
    scene->setSceneParameters(std::move(parameters));
    if (FavoriteScenesStore* store = m_list.store()) {
        store->save(*scene);
    }
    if (LightDevice* light = m_list.lightDevice()) {
        light->setScene(scene->copy());
    }
    emit sceneParametersReplaced();
}
