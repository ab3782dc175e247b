#pragma once

#include "app/SceneExportAction.h"
#include "foundation/config/DefaultsKeys.h"
#include "ui/presentation/InterfaceServices.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class SoftwareUpdater;
class UpdateManager;

// The application's menu, on the status item's right click and behind the lists' menu button: "Add Accessory…" (once
// offered), "Preferences…" (where the program makes the preferences), "Export Scenes…", "Check for Updates…" (where
// an update feed is configured), the switches of the services, crash reports and usage statistics, and "Quit". It
// saves the scenes and checks for updates itself; what opens one of the program's windows or ends the program it asks
// for (the status item coordinator owns those). Each time it opens its switches show the state they switch, and while
// a modal window runs the items that open a window are disabled.
//
// Main thread only.
class StatusItemMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusItemMenu)

public:
    // The interface's services (the manager whose visible strips' scenes are exported, the store of the switches, the
    // presenter that tells an update check's outcome and asks the scene export's questions); the services the menu
    // switches: whether they run, and switching them; and what the update check and the export need. Each outlives
    // the menu.
    struct Services {
        InterfaceServices interface;
        std::function<bool()> running;
        std::function<void()> toggle;
        // The update manager while the services run; none otherwise.
        std::function<UpdateManager*()> updateManager = {};
        // The program's updater; none (no update feed configured): no "Check for Updates…".
        SoftwareUpdater* updater = nullptr;
        // Where the scene export goes; none: the desktop's save dialog asks.
        SceneExportAction::ChooseFile chooseExportFile = {};
    };

    // With `offersPreferences`, "Preferences…" is in the menu.
    StatusItemMenu(Services services, bool offersPreferences, QObject* parent = nullptr);
    ~StatusItemMenu() override;

    QMenu* menu() const { return m_menu.get(); }

    // Whether "Add Accessory…" is offered (the program can make the set-up window); at first it is not.
    void setAddAccessoryOffered(bool offered);
    // The add action where it is offered, else none.
    QAction* addAccessoryActionIfOffered() const;

    // Sets the check marks of the switches to the state they switch; while a modal window runs, the items that open a
    // window are disabled (Quit stays).
    void validateMenuItems();
    void toggleDeviceManagerEnabled();
    void toggleSentryTrackingEnabled();
    void toggleVelbrinTrackingEnabled();
    // Saves the favourite scenes of the visible strips to a file the user chooses.
    void exportScenesAction();
    // An update check the user asked for, allowed to show what it finds. It needs no light services: while they are
    // stopped there is no update manager to tell, and the check runs all the same.
    void checkForUpdates();

    QAction* preferencesAction() const { return m_preferencesAction; }
    QAction* exportScenesMenuAction() const { return m_exportScenesAction; }
    QAction* checkForUpdatesAction() const { return m_checkForUpdatesAction; }
    QAction* deviceManagerAction() const { return m_deviceManagerAction; }
    QAction* sentryTrackingAction() const { return m_sentryTrackingAction; }
    QAction* velbrinTrackingAction() const { return m_velbrinTrackingAction; }
    // Carries the desktop's quit key; the windows the program opens take it too.
    QAction* quitAction() const { return m_quitAction; }
    QAction* addAccessoryAction() const { return m_addAccessoryAction; }

signals:
    void preferencesRequested();
    void addAccessoryRequested();
    void quitRequested();
    // The menu is about to show.
    void opened();

private:
    void build(bool offersPreferences);
    QAction* addSwitch(const QString& title, void (StatusItemMenu::*toggle)());
    void toggleDefault(DefaultsKey key);

    const Services m_services;
    SceneExportAction m_sceneExport;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_preferencesAction = nullptr;
    QAction* m_exportScenesAction = nullptr;
    QAction* m_checkForUpdatesAction = nullptr;
    QAction* m_deviceManagerAction = nullptr;
    QAction* m_sentryTrackingAction = nullptr;
    QAction* m_velbrinTrackingAction = nullptr;
    QAction* m_quitAction = nullptr;
    QAction* m_addAccessoryAction = nullptr;
};
