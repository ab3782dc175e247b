/*
 * Connects one light's favourites store, the list showing them, the editors of the selected scene
 * and the Activate area. Changes of the light arrive through observations and reload the list; a
 * selection made in the list goes the other way and becomes the light's working scene. The
 * m_reloading flag keeps the two directions apart, so that a reload does not write back to the
 * light. Selection changes and model resets meet in one queued update that rebuilds the editors,
 * while the Activate area and the checkmarks are refreshed directly from m_activation.
 */
#include "ui/scenes/SceneListViewController.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "devices/light/LightSceneControl.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"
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

SceneListViewController::SceneListViewController(const SceneEditorServices& services, QWidget* parent)
    : DeviceSettingsViewController(services.interface.deviceManager, parent), m_services(services),
      m_model(new SceneListModel(services.artwork, this)), m_tableView(new QListView),
      m_editorPages(new QStackedWidget), m_parametersGrid(new SceneParametersGridView),
      m_configUI(new SceneConfigUIController(*m_parametersGrid, this)),
      m_elementEditor(new SceneElementEditor(services)), m_emptySelectionLabel(new QLabel), m_activateArea(new QWidget),
      m_activatePages(new QStackedWidget), m_activateButton(new QToolButton), m_aiPrompt(new SceneAIPrompt(*this)),
      m_activation(*m_model, services.interface.alerts)
{
    // The commands must exist before buildLayout(), which takes the button row from them and
    // connects the context menu to them.
    m_commands = std::make_unique<SceneListCommands>(*this);
    buildLayout();
    // The view has a selection model only once buildLayout() has set the model, so this connection
    // cannot move above it.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SceneListViewController::selectionDidChange);
    // A reset clears the selection without a selectionChanged signal. Without this handler, the
    // message and the editors would go on showing a scene that is no longer in the list.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateEmptySelectionMessage();
        scheduleUIUpdate();
    });
    connect(m_model, &SceneListModel::scenesDropped, m_commands.get(), &SceneListCommands::dropScenes);
    connect(m_model, &SceneListModel::sceneRenamed, &m_activation, &SceneActivation::renameScene);
    connect(&m_activation, &SceneActivation::uploadingChanged, this, &SceneListViewController::uploadingSceneDidChange);
    connect(m_aiPrompt, &SceneAIPrompt::sceneParametersReplaced, this, &SceneListViewController::scheduleUIUpdate);
    updateEmptySelectionMessage();
    updateSelectedTabIdentifier();
}

SceneListViewController::~SceneListViewController()
{
    // Done here rather than left to the base class: virtual calls made during this destructor
    // still reach the overrides of this class, with its members alive, which is no longer so in a
    // base destructor.
    setRepresentedObject(nullptr);
}

void SceneListViewController::buildLayout()
{
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new SceneListDelegate(m_tableView));
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tableView->setDragDropMode(QAbstractItemView::DragDrop);
    // The model accepts nothing but moves, so another default action would have its drops refused.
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
    // The pages are found by object name in updateSelectedTabIdentifier(), so their order in the
    // stack does not matter, but each needs its name set.
    m_editorPages->addWidget(parameters);
    m_elementEditor->setObjectName(QString::fromLatin1(legacyPage));
    m_editorPages->addWidget(m_elementEditor);
    emptyPage->setObjectName(QString::fromLatin1(SceneListViewController::emptyPage));
    m_editorPages->addWidget(emptyPage);

    m_activateButton->setText(tr("Activate"));
    connect(m_activateButton, &QToolButton::clicked, &m_activation, &SceneActivation::activate);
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
    // The area starts collapsed; updateActivateArea() gives it its height once the light is known
    // to play script scenes.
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
    // The pointer leads into the model's rows and must not be kept across a reload, which may
    // replace them.
    return selected.isEmpty() ? nullptr : m_model->scene(selected.first().row());
}

void SceneListViewController::startObserving()
{
    DeviceSettingsViewController::startObserving();
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        // Without a store, reloadScenes() builds an empty list, so clearing the pointer first is
        // what empties the view.
        m_store = nullptr;
        m_activation.setLight(nullptr, nullptr);
        m_observations.stop();
        reloadScenes();
        return;
    }
    m_store = FavoriteScenesManager::manager(light);
    m_activation.setLight(light, m_store);
    // Earlier observations end before new ones are added, so starting again does not have a change
    // reported twice.
    m_observations.stop();
    // These three paths can change which scenes are listed, selected or marked and take the full
    // route through lightDidChange(). The two below need less: a parameter change updates the
    // activation state, and reachability just the Activate area.
    m_observations.observe(light, {LightPaths::serialNumber, LightPaths::scene, LightPaths::originalScene}, this,
                           &SceneListViewController::lightDidChange);
    m_observations.observe(light, LightPaths::sceneParameters, this, &SceneListViewController::workingSceneDidChange);
    m_observations.observe(light, LightPaths::reachable, this, &SceneListViewController::updateActivateArea);
    // The manager lets go of a light whose service went: Activate waits until it finds the light again.
    connect(light, &QObject::destroyed, this, &SceneListViewController::updateActivateArea);
    updateActivateArea();
}

void SceneListViewController::stopObserving()
{
    // Observations stop first, so that no change of the light arrives while the rest is taken
    // down. The base class comes last, the reverse of startObserving().
    m_observations.stop();
    m_activation.setLight(nullptr, nullptr);
    m_store = nullptr;
    // The element editor lets go of its scene before reloadScenes() empties the model and destroys
    // the scene copies in its rows.
    m_elementEditor->edit(nullptr, nullptr, nullptr);
    reloadScenes();
    updateActivateArea();
    DeviceSettingsViewController::stopObserving();
}

void SceneListViewController::lightDidChange()
{
    // The activation takes in the working scene first, since the Activate area and the checkmarks
    // refreshed below are read from it.
    workingSceneDidChange();
    reloadScenes();
    updateActivateArea();
    updateCheckmarks();
}

void SceneListViewController::reloadScenes()
{
    std::vector<std::unique_ptr<LightScene>> scenes;
    std::optional<int> current;
    if (m_store != nullptr) {
        m_store->loadScenesIfNeeded();
        LightDevice* light = lightDevice();
        const LightValues* values = light != nullptr ? light->currentLightValues() : nullptr;
        const LightScene* playing = values != nullptr ? values->scene() : nullptr;
        const int count = m_store->scenesCount();
        for (int index = 0; index < count; ++index) {
            if (std::unique_ptr<LightScene> scene = m_store->scene(index)) {
                if (playing != nullptr && scene->id() == playing->id()) {
                    // This is the position in the new list, not in the store, because store
                    // entries that give no scene are skipped. If entry 1 gives none and entry 2 is
                    // playing, the row is 1.
                    current = static_cast<int>(scenes.size());
                }
                scenes.push_back(std::move(scene));
            }
        }
    }
    // The selection below follows the light and is not a choice by the user. The flag covers both
    // the reset and selectRow(), because selectionChanged arrives during these calls; without it,
    // selectionDidChange() would set the scene on the light again.
    m_reloading = true;
    m_model->setScenes(std::move(scenes));
    // When the light plays none of the listed scenes, there is no row and the selection is
    // cleared.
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
    // A row already selected is left alone, so a reload with unchanged rows raises no selection
    // signal and does not rebuild the editors.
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
    // Unlike the call in reloadScenes(), this one runs without the reloading flag, so a newly
    // selected scene also becomes the light's working scene.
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
            // The light is given a copy, since the scene itself belongs to the model and goes with
            // its rows.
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
    // Several requests before the event loop runs again lead to one update. A reload that resets
    // the model and then selects a row asks twice, but the editors are built once, with the final
    // selection.
    m_updateScheduled = true;
    QMetaObject::invokeMethod(this, &SceneListViewController::updateUIAfterScenesArrayControllerDidChange,
                              Qt::QueuedConnection);
}

void SceneListViewController::updateUIAfterScenesArrayControllerDidChange()
{
    // Cleared before the work, so a change made during the update can schedule another one instead
    // of being lost.
    m_updateScheduled = false;
    updateSelectedTabIdentifier();
    updateSceneParameters();
    m_aiPrompt->update();
    LightScene* scene = selectedScene();
    // A scene with script parameters is edited in the grid, so the element editor gets null for
    // it, as it does when nothing is selected.
    m_elementEditor->edit(lightDevice(), scene != nullptr && !scene->sceneParameters() ? scene : nullptr, m_store);
    // Runs after the editors above have been refreshed, so that newly made ones are already in the
    // focus chain.
    keepActivateLast();
    emit editorStateChanged();
}

void SceneListViewController::keepActivateLast()
{
    // The editors of a scene are made when it is chosen and join the focus chain at its end, after Activate, which
    // was made with the list: Tab would go from the list's buttons to Activate at the bottom right and only then up
    // to the editors above it. Activate goes back behind the last of them.
    QWidget* lastEditor = nullptr;
    // The focus chain is a ring, so the walk starts after this widget and ends on coming back to
    // it. The last match wins, and widgets that take focus by click alone are passed over.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (m_editorPages->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            lastEditor = widget;
        }
    }
    if (lastEditor != nullptr) {
        // Moves Activate directly behind that editor; with no editor that Tab can reach, the order
        // is left as it is.
        setTabOrder(lastEditor, m_activateButton);
    }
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
        // Having parameters decides the page, not the kind of light: a scene without them opens in
        // the element editor even on a light that plays script scenes, and then shows the
        // transition type row.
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

void SceneListViewController::updateActivateArea()
{
    m_activateArea->setFixedHeight(usesJavascriptScenes() ? activateAreaHeight : 0);
    const ActivatedTab tab = m_activation.page();
    // The enum value is used as the page index, so a new or reordered ActivatedTab value needs the
    // same change in buildLayout().
    m_activatePages->setCurrentIndex(static_cast<int>(tab));
    // A light that does not answer would not take the scene: Activate waits until it is back.
    const LightDevice* light = lightDevice();
    m_activateButton->setEnabled(tab == ActivatedTab::unconfirmedChanges && light != nullptr && light->reachable());
}

void SceneListViewController::updateCheckmarks()
{
    m_model->setConfirmedIdentifier(m_activation.confirmedIdentifier());
}

void SceneListViewController::uploadingSceneDidChange(bool uploading)
{
    // Both the parameter editors and the AI prompt are told, at the start and at the end of an
    // upload, before the Activate area is refreshed.
    m_configUI->setUploadingScene(uploading);
    m_aiPrompt->setUploadingScene(uploading);
    updateActivateArea();
    emit uploadingSceneChanged();
}

void SceneListViewController::didUploadScene(LightDevice* device)
{
    // Uploads of other lights are ignored, and so is a null device, which would otherwise equal a
    // missing light.
    if (device == nullptr || device != lightDevice()) {
        return;
    }
    // The activation has to record the upload first, because the confirmed id and the page shown
    // are both read from it afterwards.
    m_activation.didUploadScene(device);
    updateCheckmarks();
    updateActivateArea();
}

void SceneListViewController::updateSceneParameters()
{
    LightScene* scene = selectedScene();
    LightDevice* light = lightDevice();
    std::optional<std::vector<SceneParameterConfig>> configs;
    if (light != nullptr && light->sceneControl() != nullptr && scene != nullptr && scene->sceneParameters()) {
        // The configurations are looked up by the scene's id and its current parameters. They stay
        // unset when the light, its scene control, the selection or the parameters are missing.
        configs = m_services.library.parameterConfigs(scene->id(), scene->sceneParameters());
    }
    if (!configs || configs->empty()) {
        // No configurations and an empty list are treated alike: the old editors are cleared as
        // well as hidden, so none stays tied to the previous scene.
        m_configUI->reloadParameters({}, {});
        m_parametersGrid->setVisible(false);
        return;
    }
    m_configUI->reloadParameters({light, scene, m_store, &m_services}, *configs);
    m_parametersGrid->setVisible(true);
}

void SceneListViewController::workingSceneDidChange()
{
    // The page shown in the Activate area depends on this comparison, so the area is refreshed
    // after it.
    m_activation.workingSceneDidChange();
    updateActivateArea();
}
