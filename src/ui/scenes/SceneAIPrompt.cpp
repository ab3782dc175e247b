#include "ui/scenes/SceneAIPrompt.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/lightvalues/SceneParameters.h"
#include "foundation/logging/Logger.h"
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/ModalSession.h"
#include "ui/scenes/ArtificialIntelligencePromptWindowController.h"
#include "ui/scenes/SceneListModel.h"
#include "ui/scenes/SceneListViewController.h"
#include "ui/scenes/ScenePasteCheck.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <utility>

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
    // The sheet belongs to the settings window, which may outlive the list. Ended, it goes as every sheet goes: the
    // presenter that began it lets it go through the modal session. Forgotten first, so that its end asks nothing.
    if (const QPointer<ArtificialIntelligencePromptWindowController> sheet = std::exchange(m_aiController, nullptr)) {
        sheet->reject();
    }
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
    return connector != nullptr && connector->isConfigured(m_list.services().interface.preferences.boolValue(
                                       DefaultsKey::useStagingAIConnectorURL));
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
    ModalSession::Owned<ArtificialIntelligencePromptWindowController> sheet(
        new ArtificialIntelligencePromptWindowController(*services.aiConnector, services.interface.preferences,
                                                         m_list.window()));
    sheet->setMaxColors(services.library.maxColorsForScene(*identifier).value_or(defaultMaxColors));
    m_aiController = sheet.get();
    m_askedSceneIdentifier = m_list.selectedScene()->id();
    services.interface.alerts.beginSheet(std::move(sheet), [self = QPointer<SceneAIPrompt>(this)](int result) {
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
}

void SceneAIPrompt::windowControllerDidGetResult(const ArtificialIntelligencePromptWindowController& sheet)
{
    // The palette belongs to the scene it was asked for, wherever the selection has moved since (another program
    // may have had the light play another scene); a scene deleted meanwhile takes none.
    FavoriteScenesManager* store = m_list.store();
    std::unique_ptr<LightScene> scene = store != nullptr ? store->scene(m_askedSceneIdentifier) : nullptr;
    const std::optional<QString> identifier = scriptIdentifier(scene.get());
    if (!sheet.colors() || !identifier) {
        return;
    }
    // The palette makes a scene of its own: what the script does not set from it starts at the script's default.
    SceneScriptLibrary& library = m_list.services().library;
    std::optional<SceneParameters> parameters = library.parametersForAIScene(
        *identifier, sceneParametersForIdentifier(*identifier), sheet.colors(), sheet.dynamism());
    if (!parameters) {
        return;
    }
    scene->setSceneParameters(std::move(parameters));
    // A user's own script answers here: what it makes of a palette is held to the rules of a pasted scene.
    const std::optional<QString> refusal = ScenePasteCheck::refusal(
        *scene, [&](const LightScene& made) { return library.parameterConfigs(*identifier, made.sceneParameters()); });
    if (refusal) {
        LD_LOG(Error, General,
               QStringLiteral("the parameters %1 made of a palette are refused: %2").arg(*identifier, *refusal));
        // The sheet has closed as if the palette were taken: the person is told why the scene stayed as it was.
        AlertPresenter::Alert alert;
        alert.messageText = tr("The Colours Cannot Be Used", "the scene's script made refused parameters of a palette");
        alert.informativeText = *refusal;
        m_list.services().interface.alerts.runAlert(alert, &m_list);
        return;
    }
    store->save(*scene);
    if (const std::optional<int> row = m_list.scenesModel()->row(scene->id())) {
        m_list.scenesModel()->scene(*row)->setSceneParameters(scene->sceneParameters());
    }
    LightDevice* light = m_list.lightDevice();
    const LightValues* values = light != nullptr ? light->currentLightValues() : nullptr;
    if (values != nullptr && values->scene() != nullptr && values->scene()->id() == scene->id()) {
        light->setScene(std::move(scene));
    }
    emit sceneParametersReplaced();
}
