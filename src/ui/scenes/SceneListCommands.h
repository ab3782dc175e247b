#pragma once

#include "ui/scenes/SceneClipboard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QLayout;
class QMenu;
class QPoint;
class QWidget;
class SceneListViewController;

// The commands of a light's scene list: adding a classic scene, or on a light that plays script scenes a scene of one
// of the installed scripts; deleting (after a confirmation), renaming, copying and pasting through the clipboard,
// duplicating, resetting a shipped scene, and reordering by dragging rows. Each works on the light's favourites
// store, reads the list again and selects the scene it made. The context menu of the list and the buttons under it
// offer them, enabled while they apply. Main thread only.
class SceneListCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneListCommands)

public:
    explicit SceneListCommands(SceneListViewController& list);
    ~SceneListCommands() override;

    // The add, remove and menu buttons under the list.
    QLayout* makeButtonRow();
    QMenu* scenesActionMenu() const { return m_scenesActionMenu; }
    // One entry per installed scene script, by name.
    QMenu* addSceneMenu() const { return m_addSceneMenu; }

    // A classic strip gets a new scene at once; a light that plays script scenes offers addSceneMenu() at the sender.
    void addSceneAction(QWidget* sender = nullptr);
    void addJavascriptScene(const QString& scriptIdentifier);
    void deleteSceneAction();
    void renameSceneAction();
    void copySceneAction();
    // The scene the clipboard offers the light, or why it may not be pasted; none when it holds none for the light.
    std::optional<SceneClipboard::Content> sceneFromPasteboard() const;
    // Appends the clipboard's scene under a new id, or shows why it cannot be pasted.
    void pasteSceneAction();
    void duplicateSceneAction();
    bool canReset() const;
    void resetSceneAction();
    // The dragged scenes end above the row, in their order.
    void dropScenes(const QStringList& identifiers, int row);

    // Enables the entries of the scene menu for the selection and the clipboard; Paste as far as the clipboard's
    // types tell, since its content is read only when pasting.
    void validateMenuItems();
    // The menu of the list at the position: the row under it is selected first.
    void showContextMenu(const QPoint& position);

private:
    QAction* addAction(const QString& title, void (SceneListCommands::*command)());
    void fillAddSceneMenu();
    void appendAndSelect(const LightScene& scene);
    SceneClipboard clipboard() const;

    SceneListViewController& m_list;
    QMenu* m_scenesActionMenu;
    QMenu* m_addSceneMenu;
    QAction* m_deleteAction = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_duplicateAction = nullptr;
    QAction* m_resetAction = nullptr;
};
