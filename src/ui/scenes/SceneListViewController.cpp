#include "ui/scenes/SceneListViewController.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "devices/light/LightSceneControl.h"
#include "devices/light/LightValuesHold.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "ui/scenes/SceneAIPrompt.h"
#include "ui/scenes/SceneConfigUIController.h"
#include "ui/scenes/SceneElementEditor.h"
#include "ui/scenes/SceneListCommands.h"
#include "ui/scenes/SceneListDelegate.h"
#include "ui/scenes/SceneListModel.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

LightScene* sceneOf(LightValues* values)
{
    return values != nullptr ? values->scene() : nullptr;
}

} // namespace

SceneListViewController::SceneListViewController(const SceneEditorServices& services, QWidget* parent)
    : DeviceSettingsViewController(services.interface.deviceManager, parent), m_services(services),
      m_model(new SceneListModel(services.artwork, this)), m_tableView(new QListView),
      m_editorPages(new QStackedWidget), m_parametersGrid(new SceneParametersGridView),
      m_configUI(new SceneConfigUIController(*m_parametersGrid, this)),
      m_elementEditor(new SceneElementEditor(services)), m_emptySelectionLabel(new QLabel), m_activateArea(new QWidget),
      m_activatePages(new QStackedWidget), m_activateButton(new QToolButton), m_aiPrompt(new SceneAIPrompt(*this))
{
    m_commands = std::make_unique<SceneListCommands>(*this);
    buildLayout();
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SceneListViewController::selectionDidChange);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateEmptySelectionMessage();
        scheduleUIUpdate();
    });
    connect(m_model, &SceneListModel::scenesDropped, m_commands.get(), &SceneListCommands::dropScenes);
    connect(m_model, &SceneListModel::sceneRenamed, this, &SceneListViewController::sceneNameDidChange);
    connect(m_aiPrompt, &SceneAIPrompt::sceneParametersReplaced, this, &SceneListViewController::scheduleUIUpdate);
    updateEmptySelectionMessage();
    updateSelectedTabIdentifier();
}

SceneListViewController::~SceneListViewController()
{
    setRepresentedObject(nullptr);
}

void SceneListViewController::buildLayout()
{
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new SceneListDelegate(m_tableView));
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tableView->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableView->setDefaultDropAction(Qt::MoveAction);
    m_tableView->setDropIndicatorShown(true);
    m_tableView->setDragDropOverwriteMode(false);
    m_tableView->setIconSize(QSize(30, 30));
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tableView->setAccessibleName(tr("Scenes"));
    connect(m_tableView, &QWidget::customContextMenuRequested, m_commands.get(), &SceneListCommands::showContextMenu);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(m_tableView, 1);
    listColumn->addLayout(m_commands->makeButtonRow());

    auto* emptyPage = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    m_emptySelectionLabel->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptySelectionLabel);
    // The AI prompt's row, when shown, moves the parameter editors down from their usual top distance.
    auto* parametersContent = new QWidget;
    auto* parametersLayout = new QVBoxLayout(parametersContent);
    parametersLayout->setContentsMargins(0, SceneAIPrompt::parametersTopWithoutButton, 0, 0);
    parametersLayout->setSpacing(0);
    parametersLayout->addWidget(m_aiPrompt->makeButtonRow());
    parametersLayout->addWidget(m_parametersGrid);
    parametersLayout->addStretch();
    auto* parameters = new QScrollArea;
    parameters->setObjectName(QString::fromLatin1(scenePage));
    parameters->setWidgetResizable(true);
    parameters->setFrameShape(QFrame::NoFrame);
    // Tab scrolls it to each editor in turn; a stop of its own between the list and Activate showed no mark and had
    // no name.
    parameters->setFocusPolicy(Qt::NoFocus);
    parameters->setWidget(parametersContent);
    m_editorPages->addWidget(parameters);
    m_elementEditor->setObjectName(QString::fromLatin1(legacyPage));
    m_editorPages->addWidget(m_elementEditor);
    emptyPage->setObjectName(QString::fromLatin1(SceneListViewController::emptyPage));
    m_editorPages->addWidget(emptyPage);

    m_activateButton->setText(tr("Activate"));
    connect(m_activateButton, &QToolButton::clicked, this, &SceneListViewController::activateSceneAction);
    auto* activatePageWidget = new QWidget;
    auto* activateLayout = new QHBoxLayout(activatePageWidget);
    activateLayout->addStretch();
    activateLayout->addWidget(m_activateButton);
    // One page per ActivatedTab, in the order of its values.
    m_activatePages->addWidget(activatePageWidget);
    m_activatePages->addWidget(new QLabel(tr("Activating Scene…")));
    m_activatePages->addWidget(new QLabel(tr("Scene Activated")));
    auto* activateAreaLayout = new QVBoxLayout(m_activateArea);
    activateAreaLayout->setContentsMargins(8, 0, 8, 0);
    activateAreaLayout->addWidget(m_activatePages);
    m_activateArea->setFixedHeight(0);

    auto* editorColumn = new QVBoxLayout;
    editorColumn->addWidget(m_editorPages, 1);
    editorColumn->addWidget(m_activateArea);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 2);
    layout->addLayout(editorColumn, 3);
}

bool SceneListViewController::usesJavascriptScenes() const
{
    LightDevice* light = lightDevice();
    return light != nullptr && light->useJavascriptScenes();
}

LightScene* SceneListViewController::selectedScene() const
{
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    return selected.isEmpty() ? nullptr : m_model->scene(selected.first().row());
}

void SceneListViewController::startObserving()
{
    DeviceSettingsViewController::startObserving();
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        m_store = nullptr;
        m_observations.stop();
        reloadScenes();
        return;
    }
    m_store = FavoriteScenesManager::manager(light);
    m_observations.stop();
    m_observations.observe(light, {LightPaths::serialNumber, LightPaths::scene, LightPaths::originalScene}, this,
                           &SceneListViewController::lightDidChange);
    m_observations.observe(light, LightPaths::sceneParameters, this, &SceneListViewController::workingSceneDidChange);
    updateActivateArea();
}

void SceneListViewController::stopObserving()
{
    m_observations.stop();
    m_hold.reset();
    m_store = nullptr;
    m_elementEditor->edit(nullptr, nullptr, nullptr);
    setUploadingScene(false);
    reloadScenes();
    updateActivateArea();
    DeviceSettingsViewController::stopObserving();
}

void SceneListViewController::lightDidChange()
{
    workingSceneDidChange();
    reloadScenes();
    updateActivateArea();
    updateCheckmarks();
}

void SceneListViewController::holdUnactivatedScene()
{
    LightDevice* light = lightDevice();
    if (light == nullptr || !usesJavascriptScenes() || m_uploadingScene) {
        return;
    }
    // A name alone is no change of what the light shows: a renamed scene goes out at once.
    const LightScene* working = sceneOf(light->currentLightValues());
    const LightScene* confirmed = sceneOf(light->originalLightValues());
    const bool edited = working != nullptr && (confirmed == nullptr || !working->isEqual(*confirmed, true));
    if (!edited) {
        m_hold.reset();
    } else if (m_hold == nullptr) {
        m_hold = light->holdLightValues();
    }
}

void SceneListViewController::reloadScenes()
{
    std::vector<std::unique_ptr<LightScene>> scenes;
    std::optional<int> current;
    if (m_store != nullptr) {
        m_store->loadScenesIfNeeded();
        LightDevice* light = lightDevice();
        const LightScene* playing = light != nullptr ? sceneOf(light->currentLightValues()) : nullptr;
        const int count = m_store->scenesCount();
        for (int index = 0; index < count; ++index) {
            if (std::unique_ptr<LightScene> scene = m_store->scene(index)) {
                if (playing != nullptr && scene->id() == playing->id()) {
                    current = static_cast<int>(scenes.size());
                }
                scenes.push_back(std::move(scene));
            }
        }
    }
    m_reloading = true;
    m_model->setScenes(std::move(scenes));
    selectRow(current);
    m_reloading = false;
}

void SceneListViewController::selectRow(std::optional<int> row)
{
    QItemSelectionModel* selection = m_tableView->selectionModel();
    if (!row) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(*row);
    if (!selection->isRowSelected(*row)) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
}

void SceneListViewController::select(const QString& identifier)
{
    const std::optional<int> row = m_model->row(identifier);
    if (!row) {
        return;
    }
    selectRow(row);
    m_tableView->scrollTo(m_model->index(*row));
}

void SceneListViewController::selectionDidChange()
{
    LightScene* scene = selectedScene();
    if (!m_reloading && scene != nullptr) {
        // The selected scene becomes the light's working scene; a script-scene light keeps it until Activate.
        LightDevice* light = lightDevice();
        if (LightSceneControl* scenes = light->sceneControl()) {
            scenes->ensureSceneMode(scene->copy());
        }
    }
    updateEmptySelectionMessage();
    scheduleUIUpdate();
}

void SceneListViewController::scheduleUIUpdate()
{
    if (m_updateScheduled) {
        return;
    }
    m_updateScheduled = true;
    QMetaObject::invokeMethod(this, &SceneListViewController::updateUIAfterScenesArrayControllerDidChange,
                              Qt::QueuedConnection);
}

void SceneListViewController::updateUIAfterScenesArrayControllerDidChange()
{
    m_updateScheduled = false;
    updateSelectedTabIdentifier();
    updateSceneParameters();
    m_aiPrompt->update();
    LightScene* scene = selectedScene();
    m_elementEditor->edit(lightDevice(), scene != nullptr && !scene->sceneParameters() ? scene : nullptr, m_store);
    emit editorStateChanged();
}

void SceneListViewController::updateEmptySelectionMessage()
{
    std::optional<QString> message;
    if (m_model->rowCount() == 0) {
        message = tr("Please add a Scene");
    } else if (selectedScene() == nullptr) {
        message = tr("No Scene Selected");
    }
    m_emptySelectionMessage = message;
    m_emptySelectionLabel->setText(message.value_or(QString()));
}

void SceneListViewController::updateSelectedTabIdentifier()
{
    const LightScene* scene = selectedScene();
    const char* page = emptyPage;
    if (scene != nullptr) {
        page = scene->sceneParameters() ? scenePage : legacyPage;
        if (!scene->sceneParameters()) {
            m_elementEditor->setTransitionTypeRowHidden(!usesJavascriptScenes());
        }
    }
    m_selectedTabIdentifier = QString::fromLatin1(page);
    for (int index = 0; index < m_editorPages->count(); ++index) {
        if (m_editorPages->widget(index)->objectName() == m_selectedTabIdentifier) {
            m_editorPages->setCurrentIndex(index);
        }
    }
}

SceneListViewController::ActivatedTab SceneListViewController::activatedTabViewIndex() const
{
    if (m_uploadingScene) {
        return ActivatedTab::uploading;
    }
    LightDevice* light = lightDevice();
    const LightScene* working = light != nullptr ? sceneOf(light->currentLightValues()) : nullptr;
    const LightScene* confirmed = light != nullptr ? sceneOf(light->originalLightValues()) : nullptr;
    if ((working == nullptr && confirmed == nullptr) ||
        (working != nullptr && confirmed != nullptr && working->isEqual(*confirmed))) {
        return ActivatedTab::nothingToActivate;
    }
    return ActivatedTab::unconfirmedChanges;
}

void SceneListViewController::updateActivateArea()
{
    m_activateArea->setFixedHeight(usesJavascriptScenes() ? activateAreaHeight : 0);
    const ActivatedTab tab = activatedTabViewIndex();
    m_activatePages->setCurrentIndex(static_cast<int>(tab));
    m_activateButton->setEnabled(tab == ActivatedTab::unconfirmedChanges);
}

void SceneListViewController::updateCheckmarks()
{
    LightDevice* light = lightDevice();
    const LightScene* confirmed = light != nullptr ? sceneOf(light->originalLightValues()) : nullptr;
    m_model->setConfirmedIdentifier(
        usesJavascriptScenes() && confirmed != nullptr ? std::optional<QString>(confirmed->id()) : std::nullopt);
}

void SceneListViewController::setUploadingScene(bool uploading)
{
    if (uploading == m_uploadingScene) {
        return;
    }
    m_uploadingScene = uploading;
    m_configUI->setUploadingScene(uploading);
    m_aiPrompt->setUploadingScene(uploading);
    updateActivateArea();
    emit uploadingSceneChanged();
}

void SceneListViewController::activateSceneAction()
{
    m_hold.reset();
}

void SceneListViewController::willUploadScene(LightDevice* device)
{
    if (device != nullptr && device == lightDevice()) {
        setUploadingScene(true);
    }
}

void SceneListViewController::didUploadScene(LightDevice* device)
{
    if (device == nullptr || device != lightDevice()) {
        return;
    }
    setUploadingScene(false);
    updateCheckmarks();
    holdUnactivatedScene();
    updateActivateArea();
}

bool SceneListViewController::confirmSkipActivatingScene()
{
    LightDevice* light = lightDevice();
    if (light == nullptr || !usesJavascriptScenes()) {
        return true;
    }
    const LightScene* working = sceneOf(light->currentLightValues());
    const LightScene* confirmed = sceneOf(light->originalLightValues());
    const bool unchanged = (working == nullptr && confirmed == nullptr) ||
                           (working != nullptr && confirmed != nullptr && working->isEqual(*confirmed));
    if (!unchanged) {
        if (working != nullptr && confirmed != nullptr && working->id() == confirmed->id()) {
            const char* comment = "Alert skip activating scene.";
            AlertPresenter::Alert alert;
            alert.messageText = tr("Skip Activating Scene?", comment);
            alert.informativeText = tr("Do you want to skip activating the scene \"%1\" and all its changes?", comment)
                                        .arg(working->name());
            alert.buttonTitles = {tr("Don't Activate"), tr("Cancel")};
            if (m_services.interface.alerts.runAlert(alert, this).button != 0) {
                return false;
            }
        }
        if (LightValues* original = light->originalLightValues(); original != nullptr && isStillFavorite(original)) {
            std::unique_ptr<LightValues> restored = original->copy();
            std::unique_ptr<LightScene> scene = restored->scene() != nullptr ? restored->scene()->copy() : nullptr;
            light->setCurrentLightValues(std::move(restored));
            if (scene != nullptr) {
                if (m_store != nullptr) {
                    m_store->save(*scene);
                }
                light->setScene(std::move(scene));
            }
        }
    }
    m_hold.reset();
    return true;
}

bool SceneListViewController::isStillFavorite(const LightValues* values) const
{
    const LightScene* scene = values != nullptr ? values->scene() : nullptr;
    return scene == nullptr || m_store == nullptr || m_store->index(*scene).has_value();
}

void SceneListViewController::sceneNameDidChange(const QString& identifier, const QString& name)
{
    if (m_store == nullptr) {
        return;
    }
    m_store->rename(identifier, name);
    // The light plays a copy of its own, whose name goes to the light with every upload and into the reports about
    // the scene: it is renamed too.
    LightDevice* light = lightDevice();
    const LightScene* working = light != nullptr ? sceneOf(light->currentLightValues()) : nullptr;
    if (working != nullptr && working->id() == identifier && working->name() != name) {
        std::unique_ptr<LightScene> named = working->copy();
        named->setName(name);
        light->setScene(std::move(named));
    }
}

void SceneListViewController::updateSceneParameters()
{
    LightScene* scene = selectedScene();
    LightDevice* light = lightDevice();
    std::optional<std::vector<SceneParameterConfig>> configs;
    if (light != nullptr && light->sceneControl() != nullptr && scene != nullptr && scene->sceneParameters()) {
        configs = m_services.library.parameterConfigs(scene->id(), scene->sceneParameters());
    }
    if (!configs || configs->empty()) {
        m_configUI->reloadParameters({}, {});
        m_parametersGrid->setVisible(false);
        return;
    }
    m_configUI->reloadParameters({light, scene, m_store, &m_services}, *configs);
    m_parametersGrid->setVisible(true);
}

void SceneListViewController::workingSceneDidChange()
{
    holdUnactivatedScene();
    LightDevice* light = lightDevice();
    const LightScene* working = light != nullptr ? sceneOf(light->currentLightValues()) : nullptr;
    const std::optional<int> row = working != nullptr ? m_model->row(working->id()) : std::nullopt;
    if (!row) {
        return;
    }
    // The name is the favourites' own: the light's copy may carry the one it had before a rename.
    LightScene* listed = m_model->scene(*row);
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
    updateActivateArea();
}
