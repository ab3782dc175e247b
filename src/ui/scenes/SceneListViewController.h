#pragma once

#include "ui/scenes/SceneActivation.h"
#include "ui/scenes/SceneEditorServices.h"
#include "ui/settings/DeviceSettingsViewController.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class FavoriteScenesManager;
class LightScene;
class QLabel;
class QListView;
class QStackedWidget;
class SceneAIPrompt;
class SceneParametersGridView;
class QToolButton;
class SceneConfigUIController;
class SceneElementEditor;
class SceneListCommands;
class SceneListModel;

// The scene list and editor of one light in its settings window: the light's favourite scenes in a list whose
// selection is the scene the light plays, the editor of the selected scene beside it, and the commands of the list.
//
// Lights that play script scenes render a scene in the program and upload it whole, so for them an edit of the
// light's working scene waits for Activate (SceneActivation, which holds the light's values back and says what the
// Activate area shows); while the light uploads the editors are disabled. Nothing is held while the working scene is
// the one the light confirmed, or differs only by name, or is gone (a colour chosen instead), so the tab opened or a
// scene renamed holds nothing back. The list marks the scene the light has confirmed, and closing the window with the
// confirmed scene edited but not activated asks first. Classic strips upload every change at once and are never
// held.
//
// Above a script scene's parameter editors the AI prompt (SceneAIPrompt) offers to make the scene's parameters from
// a palette the AI service proposes for a description, where the script and the service allow it.
//
// Main thread only.
class SceneListViewController final : public DeviceSettingsViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneListViewController)

public:
    // The height of the Activate area for a light that plays script scenes.
    static constexpr int activateAreaHeight = 48;

    // The editor pages.
    static constexpr const char* scenePage = "scene";
    static constexpr const char* legacyPage = "legacy";
    static constexpr const char* emptyPage = "empty";

    explicit SceneListViewController(const SceneEditorServices& services, QWidget* parent = nullptr);
    ~SceneListViewController() override;

    const SceneEditorServices& services() const { return m_services; }
    // The light's favourites store; none without a light or for a light without scenes.
    FavoriteScenesManager* store() const { return m_store; }
    // Whether the shown light plays script scenes.
    bool usesJavascriptScenes() const;

    QListView* scenesTableView() const { return m_tableView; }
    SceneListModel* scenesModel() const { return m_model; }
    SceneListCommands* commands() const { return m_commands.get(); }
    QToolButton* activateButton() const { return m_activateButton; }
    QWidget* activateSceneView() const { return m_activateArea; }
    SceneConfigUIController* configUIController() const { return m_configUI; }
    SceneParametersGridView* parametersGridView() const { return m_parametersGrid; }
    // The editor of a classic scene's steps (the "legacy" page).
    SceneElementEditor* elementEditor() const { return m_elementEditor; }
    // The AI prompt above a script scene's parameter editors.
    SceneAIPrompt* aiPrompt() const { return m_aiPrompt; }

    // The selected scene (the list's own copy), or none.
    LightScene* selectedScene() const;
    // Reads the favourites again; an unchanged list keeps its rows. The row of the light's scene is selected.
    void reloadScenes();
    // Selects the scene's row and scrolls to it; nothing when no row has its id.
    void select(const QString& identifier);

    // The page of the Activate area.
    using ActivatedTab = SceneActivation::Page;
    ActivatedTab activatedTabViewIndex() const { return m_activation.page(); }
    bool uploadingScene() const { return m_activation.state() == SceneActivation::State::uploading; }
    // "Please add a Scene", "No Scene Selected", or none while a scene is selected.
    const std::optional<QString>& emptySelectionMessage() const { return m_emptySelectionMessage; }
    // "scene", "legacy" or "empty".
    QString selectedTabIdentifier() const { return m_selectedTabIdentifier; }

    // Lets the light upload its working scene once.
    void activateSceneAction() { m_activation.activate(); }
    // Asked before the window closes: false keeps it open. Drops an unactivated change, asking first when the
    // confirmed scene itself was edited.
    bool confirmSkipActivatingScene() { return m_activation.confirmSkipActivatingScene(this); }
    bool shouldCloseWindow() override { return confirmSkipActivatingScene(); }

    void willUploadScene(LightDevice* device) override { m_activation.willUploadScene(device); }
    void didUploadScene(LightDevice* device) override;

signals:
    void uploadingSceneChanged();
    // The editor's state shown beside the list changed (page, message, Activate area).
    void editorStateChanged();

protected:
    void startObserving() override;
    void stopObserving() override;

private:
    void buildLayout();
    void selectionDidChange();
    void lightDidChange();
    void scheduleUIUpdate();
    void updateUIAfterScenesArrayControllerDidChange();
    void updateEmptySelectionMessage();
    void updateSelectedTabIdentifier();
    void updateActivateArea();
    void updateCheckmarks();
    void uploadingSceneDidChange(bool uploading);
    void selectRow(std::optional<int> row);
    void updateSceneParameters();
    // Tab reaches Activate after the editors, as it reads below them.
    void keepActivateLast();
    // An edit of the light's working scene made elsewhere (the colour editor) reaches the list and the favourites.
    void workingSceneDidChange();

    SceneEditorServices m_services;
    SceneListModel* m_model;
    QListView* m_tableView;
    QStackedWidget* m_editorPages;
    SceneParametersGridView* m_parametersGrid;
    SceneConfigUIController* m_configUI;
    SceneElementEditor* m_elementEditor;
    QLabel* m_emptySelectionLabel;
    QWidget* m_activateArea;
    QStackedWidget* m_activatePages;
    QToolButton* m_activateButton;
    SceneAIPrompt* m_aiPrompt;
    std::unique_ptr<SceneListCommands> m_commands;
    Observations m_observations;
    FavoriteScenesManager* m_store = nullptr;
    SceneActivation m_activation;
    bool m_reloading = false;
    bool m_updateScheduled = false;
    std::optional<QString> m_emptySelectionMessage;
    QString m_selectedTabIdentifier = QString::fromLatin1(emptyPage);
};
