/*
 * Carries out the commands on a light's scene list: add, rename, duplicate, copy, paste, reset,
 * delete and reorder by drag. They are reached from the button row and the menus, and read the
 * selection, store and light from m_list when they run, so none of these is cached here. Apart
 * from rename, which opens the table's in-place editor, changes go to the favourites store and the
 * list is then reloaded. The action menu's items are enabled or disabled only as it opens, while
 * the buttons bypass that step, so commands check their own preconditions.
 */
#include "ui/scenes/SceneListCommands.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/presentation/DeletionConfirmations.h"
#include "ui/scenes/SceneListModel.h"
#include "ui/scenes/SceneListViewController.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QUuid>

#include <algorithm>

namespace {

// Gives a random UUID as 36 upper-case characters with hyphens and without braces. Pasted and
// duplicated scenes get one so that the list can tell them from their source.
QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The button has no parent yet; Qt gives it one when the layout it is put in is installed on a
// widget.
QToolButton* makeButton(const QString& text, const QString& accessibleName)
{
    auto* button = new QToolButton;
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setAutoRaise(true);
    return button;
}

} // namespace

SceneListCommands::SceneListCommands(SceneListViewController& list)
    : m_list(list), m_scenesActionMenu(new QMenu(&list)), m_addSceneMenu(new QMenu(&list))
{
    // addAction appends to the menu, so the order of these calls and separators is the order the
    // user sees.
    m_renameAction = addAction(tr("Rename Scene"), &SceneListCommands::renameSceneAction);
    m_duplicateAction = addAction(tr("Duplicate Scene"), &SceneListCommands::duplicateSceneAction);
    m_scenesActionMenu->addSeparator();
    m_copyAction = addAction(tr("Copy Scene"), &SceneListCommands::copySceneAction);
    m_pasteAction = addAction(tr("Paste Scene"), &SceneListCommands::pasteSceneAction);
    m_scenesActionMenu->addSeparator();
    m_resetAction = addAction(tr("Reset Scene"), &SceneListCommands::resetSceneAction);
    m_deleteAction = addAction(tr("Delete Scene", "menu title"), &SceneListCommands::deleteSceneAction);
    connect(m_scenesActionMenu, &QMenu::aboutToShow, this, &SceneListCommands::validateMenuItems);
    connect(m_addSceneMenu, &QMenu::aboutToShow, this, &SceneListCommands::fillAddSceneMenu);
    // aboutToShow fires only on opening, so this first call gives the menu its actions beforehand.
    // Later openings pick up scripts added since.
    fillAddSceneMenu();
}

SceneListCommands::~SceneListCommands() = default;

// Adds to the scene action menu, not to the menu of scripts. The menu owns the action, and the
// fields keep plain pointers for validateMenuItems.
QAction* SceneListCommands::addAction(const QString& title, void (SceneListCommands::*command)())
{
    QAction* action = m_scenesActionMenu->addAction(title);
    connect(action, &QAction::triggered, this, command);
    return action;
}

QLayout* SceneListCommands::makeButtonRow()
{
    QToolButton* add = makeButton(QStringLiteral("+"), tr("Add Scene"));
    QToolButton* remove = makeButton(QStringLiteral("−"), tr("Delete Scene", "menu title"));
    QToolButton* more = makeButton(QStringLiteral("⋯"), tr("Scene Actions"));
    connect(add, &QToolButton::clicked, this, [this, add] { addSceneAction(add); });
    connect(remove, &QToolButton::clicked, this, &SceneListCommands::deleteSceneAction);
    // The point (0, height) is the button's lower left corner, so the menu opens directly beneath
    // it.
    connect(more, &QToolButton::clicked, this,
            [this, more] { m_scenesActionMenu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QToolButton* button : {add, remove, more}) {
        row->addWidget(button);
    }
    row->addStretch();
    return row;
}

SceneClipboard SceneListCommands::clipboard() const
{
    QClipboard* clipboard = m_list.services().clipboard;
    // The clipboard in the services is optional; without one the application's own is used.
    return SceneClipboard(clipboard != nullptr ? *clipboard : *QGuiApplication::clipboard());
}

void SceneListCommands::fillAddSceneMenu()
{
    QList<SceneInfo> scripts = m_list.services().library.availableScenes();
    // Sorts by name regardless of case, so "aurora" comes before "Beach". Being stable, it keeps
    // the library's order for names that differ only in case.
    std::stable_sort(scripts.begin(), scripts.end(), [](const SceneInfo& left, const SceneInfo& right) {
        return left.name.compare(right.name, Qt::CaseInsensitive) < 0;
    });
    // Taken before the loop, so it holds the actions of earlier fills. A script found there by its
    // identifier has its text updated in place, which avoids a second entry and a second
    // connection when the menu opens again.
    const QList<QAction*> items = m_addSceneMenu->actions();
    for (const SceneInfo& script : scripts) {
        const auto item = std::find_if(items.begin(), items.end(), [&script](const QAction* action) {
            return action->data().toString() == script.identifier;
        });
        if (item != items.end()) {
            (*item)->setText(script.name);
            continue;
        }
        QAction* action = m_addSceneMenu->addAction(script.name);
        action->setData(script.identifier);
        // The identifier is captured by value, because script refers to an element of a local list
        // that is gone when the action is triggered.
        connect(action, &QAction::triggered, this,
                [this, identifier = script.identifier] { addJavascriptScene(identifier); });
    }
}

// Stores nothing itself: the scene has to be in the store already. The reload must come first,
// since the list can select the new scene only once it has a row for it.
void SceneListCommands::appendAndSelect(const LightScene& scene)
{
    m_list.reloadScenes();
    m_list.select(scene.id());
}

void SceneListCommands::addSceneAction(QWidget* sender)
{
    // A script scene needs a script to be chosen first, so the menu opens and addJavascriptScene
    // finishes the work. Without a sender there is no place to open it, and nothing happens.
    if (m_list.usesJavascriptScenes()) {
        if (sender != nullptr) {
            m_addSceneMenu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
        }
        return;
    }
    if (FavoriteScenesManager* store = m_list.store()) {
        const std::unique_ptr<LightScene> scene = store->createNewScene();
        appendAndSelect(*scene);
    }
}

void SceneListCommands::addJavascriptScene(const QString& scriptIdentifier)
{
    FavoriteScenesManager* store = m_list.store();
    if (!m_list.usesJavascriptScenes() || store == nullptr) {
        return;
    }
    // The store may return null for the script, in which case the list and its selection stay as
    // they are.
    if (const std::unique_ptr<LightScene> scene = store->createNewJavacsriptScene(scriptIdentifier)) {
        appendAndSelect(*scene);
    }
}

void SceneListCommands::deleteSceneAction()
{
    LightScene* selected = m_list.selectedScene();
    LightDevice* light = m_list.lightDevice();
    if (light == nullptr || light->sceneControl() == nullptr || selected == nullptr) {
        return;
    }
    const SceneEditorServices& services = m_list.services();
    if (!DeletionConfirmations(services.interface.alerts, services.interface.preferences, &m_list)
             .confirmSceneDeletion(*selected)) {
        return;
    }
    if (FavoriteScenesManager* store = m_list.store()) {
        // The index is looked up after the question has been answered, so it is the scene's
        // position at the moment of removal. A scene the store does not know is left alone, and
        // the list is just reloaded.
        if (const std::optional<int> index = store->index(*selected)) {
            store->removeScene(*index, m_list.lightDevice());
        }
    }
    m_list.reloadScenes();
}

void SceneListCommands::renameSceneAction()
{
    QListView* table = m_list.scenesTableView();
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    // In-place editing works on a single row, so nothing happens with no selection or with several
    // rows selected.
    if (selected.size() == 1) {
        table->edit(selected.first());
    }
}

void SceneListCommands::copySceneAction()
{
    if (const LightScene* selected = m_list.selectedScene()) {
        clipboard().copy(*selected);
    }
}

// Has three outcomes: nothing when there is no light or the clipboard offers no scene, content
// with a null scene and a refusal text, or content with a scene to paste. pasteSceneAction handles
// them in that order.
std::optional<SceneClipboard::Content> SceneListCommands::sceneFromPasteboard() const
{
    if (m_list.lightDevice() == nullptr) {
        return std::nullopt;
    }
    SceneScriptLibrary& library = m_list.services().library;
    return clipboard().sceneForLight(
        m_list.usesJavascriptScenes(),
        [&library](const LightScene& scene) -> std::optional<std::vector<SceneParameterConfig>> {
            // The script the parameters name is the one that renders the scene, whatever its id says.
            const std::optional<QString> script =
                scene.sceneParameters() ? sceneID(*scene.sceneParameters()) : std::nullopt;
            // A scene without parameters, or whose parameters name no script, has no configs to
            // look up.
            if (!script) {
                return std::nullopt;
            }
            return library.parameterConfigs(*script, scene.sceneParameters());
        });
}

void SceneListCommands::pasteSceneAction()
{
    std::optional<SceneClipboard::Content> content = sceneFromPasteboard();
    if (!content) {
        return;
    }
    if (content->scene == nullptr) {
        AlertPresenter::Alert alert;
        alert.messageText = tr("The Scene Cannot Be Pasted");
        alert.informativeText = content->refusal;
        m_list.services().interface.alerts.runAlert(alert, &m_list);
        return;
    }
    LightScene& scene = *content->scene;
    // The new id has to be set before the scene is stored and selected. Pasting the same clipboard
    // twice thus gives two separate entries.
    scene.setId(newIdentifier());
    if (FavoriteScenesManager* store = m_list.store()) {
        store->append(scene);
    }
    appendAndSelect(scene);
}

void SceneListCommands::duplicateSceneAction()
{
    const LightScene* selected = m_list.selectedScene();
    FavoriteScenesManager* store = m_list.store();
    if (selected == nullptr || store == nullptr) {
        return;
    }
    const std::unique_ptr<LightScene> copy = selected->copy();
    copy->setName(selected->name() + tr(" copy", "copied scene suffix"));
    // Without an id of its own the copy could not be told from the original, and select() looks
    // scenes up by id.
    copy->setId(newIdentifier());
    store->append(*copy);
    appendAndSelect(*copy);
}

// Tells validateMenuItems whether to enable the item; the store decides whether the scene has a
// state to go back to.
bool SceneListCommands::canReset() const
{
    const LightScene* selected = m_list.selectedScene();
    FavoriteScenesManager* store = m_list.store();
    return selected != nullptr && store != nullptr && store->canReset(*selected);
}

void SceneListCommands::resetSceneAction()
{
    LightScene* selected = m_list.selectedScene();
    FavoriteScenesManager* store = m_list.store();
    if (selected == nullptr || store == nullptr) {
        return;
    }
    AlertPresenter::Alert alert;
    alert.messageText = tr("Reset Scene?");
    alert.informativeText = tr("Do you really want to reset this scene?");
    // The order matters: the result is the position of the title, so 0 is Reset and anything else
    // leaves the scene alone.
    alert.buttonTitles = {tr("Reset"), tr("Cancel")};
    if (m_list.services().interface.alerts.runAlert(alert, &m_list).button != 0) {
        return;
    }
    // The reset is tried on a copy, so when the store refuses, neither the light nor the list is
    // touched.
    std::unique_ptr<LightScene> scene = selected->copy();
    if (!store->reset(*scene)) {
        return;
    }
    // The light plays the scene's working copy, which the next edit would otherwise store again.
    LightDevice* light = m_list.lightDevice();
    const LightValues* values = light != nullptr ? light->currentLightValues() : nullptr;
    // The light is updated only if it is playing this very scene. Without the id check, resetting
    // some other scene would switch the light over to it.
    if (values != nullptr && values->scene() != nullptr && values->scene()->id() == scene->id()) {
        light->setScene(std::move(scene));
    }
    m_list.reloadScenes();
}

void SceneListCommands::dropScenes(const QStringList& identifiers, int row)
{
    FavoriteScenesManager* store = m_list.store();
    if (store == nullptr) {
        return;
    }
    const SceneListModel& model = *m_list.scenesModel();
    // Collects the dragged ids in row order, whatever order they were passed in, so that the
    // scenes keep their relative order. With rows A, B, C, D and the ids D, B, the list becomes B,
    // D. Ids that have no row are dropped.
    QStringList dragged;
    for (int index = 0; index < model.rowCount(); ++index) {
        if (identifiers.contains(model.scene(index)->id())) {
            dragged.append(model.scene(index)->id());
        }
    }
    // From the last to the first, each landing above the one moved before it.
    for (auto identifier = dragged.crbegin(); identifier != dragged.crend(); ++identifier) {
        // Looked up anew in each round, because every move shifts the positions of other scenes.
        const int from = static_cast<int>(store->favoriteSceneIdentifiers().indexOf(*identifier));
        if (from < 0) {
            continue;
        }
        const int to = SceneListModel::moveTarget(from, row, store->scenesCount());
        if (from != to) {
            store->moveScene(from, to);
        }
        // Set even when the scene already stood in its place, so that the next one still lands
        // directly above it.
        row = to;
    }
    m_list.reloadScenes();
}

void SceneListCommands::validateMenuItems()
{
    const bool selected = m_list.selectedScene() != nullptr;
    for (QAction* action : {m_deleteAction, m_renameAction, m_copyAction, m_duplicateAction}) {
        action->setEnabled(selected);
    }
    // Asked at each opening because other programs can change the clipboard at any time. The kind
    // of list is passed along, as script scenes and classic scenes are told apart.
    m_pasteAction->setEnabled(m_list.lightDevice() != nullptr &&
                              clipboard().offersScene(m_list.usesJavascriptScenes()));
    m_resetAction->setEnabled(canReset());
}

void SceneListCommands::showContextMenu(const QPoint& position)
{
    QListView* table = m_list.scenesTableView();
    const QModelIndex clicked = table->indexAt(position);
    // The commands act on the selection, so a click on an unselected row selects just that row.
    // With rows 1 and 2 selected, a click on 2 keeps both and a click on 4 leaves only 4. A click
    // below the last row changes nothing.
    if (clicked.isValid() && !table->selectionModel()->isSelected(clicked)) {
        table->selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect);
    }
    // indexAt takes viewport coordinates, so the same point is mapped through the viewport and not
    // through the table, whose frame would shift it.
    m_scenesActionMenu->popup(table->viewport()->mapToGlobal(position));
}
