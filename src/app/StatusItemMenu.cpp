/*
 * Builds the menu's actions once, on construction, and afterwards changes only their visibility,
 * enabled state and check marks. A triggered action either runs a method here or goes out as a
 * signal for others to answer. The switches hold no state of their own: a toggle goes to the
 * preferences or the services, and validateMenuItems reads the result back into the check marks. A
 * check for updates gets its answer through the updater's signal, which becomes an alert or
 * nothing.
 */
#include "app/StatusItemMenu.h"

#include "app/updates/UpdateManager.h"
#include "devices/manager/DeviceManager.h"
#include "ui/kit/AlertPresenter.h"
#include "updates/SoftwareUpdater.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>

#include <optional>
#include <utility>

namespace {

// What the user is told when the check they asked for ends: a found update opened its page, which tells enough.
std::optional<AlertPresenter::Alert> checkOutcomeAlert(SoftwareUpdater::Outcome outcome)
{
    switch (outcome) {
    case SoftwareUpdater::Outcome::updateFound:
        return std::nullopt;
    case SoftwareUpdater::Outcome::upToDate:
        // Both placeholders are filled in one arg call, so a "%2" inside the application name
        // would stay as it is. With the name "Lamp" and version 2.1 the text begins "Lamp 2.1 is
        // currently".
        return AlertPresenter::Alert{
            QCoreApplication::translate("StatusItemMenu", "You\u2019re up to date!", "update check outcome"),
            QCoreApplication::translate("StatusItemMenu", "%1 %2 is currently the newest version available.",
                                        "update check outcome (application name, version)")
                .arg(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationVersion()),
            {},
            AlertPresenter::Style::Informational};
    case SoftwareUpdater::Outcome::failed:
        return AlertPresenter::Alert{
            QCoreApplication::translate("StatusItemMenu", "Update Error!", "update check outcome"),
            QCoreApplication::translate("StatusItemMenu",
                                        "An error occurred in retrieving update information. Please try again later.",
                                        "update check outcome"),
            {},
            AlertPresenter::Style::Warning};
    }
    // Reached only by a value no case names. Without a default label compilers can warn when an
    // enumerator is added and not handled.
    return std::nullopt;
}

} // namespace

// The parameter is moved from first, so the later initialisers read m_services instead. This
// relies on m_services being declared before m_sceneExport in the class.
StatusItemMenu::StatusItemMenu(Services services, bool offersPreferences, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_sceneExport(m_services.interface.alerts, m_services.chooseExportFile), m_menu(std::make_unique<QMenu>())
{
    build(offersPreferences);
    if (m_services.updater != nullptr) {
        // With this as context object, Qt drops the connection when the menu is destroyed, so the
        // lambda cannot run on a dead menu.
        connect(m_services.updater, &SoftwareUpdater::userInitiatedCheckFinished, this,
                [this](SoftwareUpdater::Outcome outcome) {
                    if (const std::optional<AlertPresenter::Alert> alert = checkOutcomeAlert(outcome)) {
                        m_services.interface.alerts.runAlert(*alert, nullptr);
                    }
                });
    }
}

// Defined here because the header only declares QMenu, and the unique_ptr needs the complete type
// to delete it.
StatusItemMenu::~StatusItemMenu() = default;

QAction* StatusItemMenu::addSwitch(const QString& title, void (StatusItemMenu::*toggle)())
{
    QAction* action = m_menu->addAction(title);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, toggle] {
        (this->*toggle)();
        // Qt has already flipped the check mark when triggered arrives. Reading the state back
        // undoes that where the toggle did not take: if running() still answers true after a click
        // that unchecked the item, it is checked again.
        validateMenuItems();
    });
    return action;
}

// The order of the calls is the order of the items. An item that is not offered leaves its pointer
// null, which users of the accessors must expect.
void StatusItemMenu::build(bool offersPreferences)
{
    m_addAccessoryAction = m_menu->addAction(tr("Add Accessory\u2026", "menu item that adds a new light"));
    // Offered once the program can make the set-up window.
    m_addAccessoryAction->setVisible(false);
    connect(m_addAccessoryAction, &QAction::triggered, this, &StatusItemMenu::addAccessoryRequested);
    m_menu->addSeparator();
    if (offersPreferences) {
        m_preferencesAction = m_menu->addAction(tr("Preferences\u2026", "menu item that opens the preferences"));
        connect(m_preferencesAction, &QAction::triggered, this, &StatusItemMenu::preferencesRequested);
    }
    m_exportScenesAction =
        m_menu->addAction(tr("Export Scenes\u2026", "menu item that saves the strips' favourite scenes to a file"));
    connect(m_exportScenesAction, &QAction::triggered, this, &StatusItemMenu::exportScenesAction);
    if (m_services.updater != nullptr) {
        m_checkForUpdatesAction =
            m_menu->addAction(tr("Check for Updates\u2026", "menu item that checks for a newer program"));
        connect(m_checkForUpdatesAction, &QAction::triggered, this, &StatusItemMenu::checkForUpdates);
    }
    m_menu->addSeparator();
    m_deviceManagerAction = addSwitch(tr("Find and Control Lights", "menu switch of the device services"),
                                      &StatusItemMenu::toggleDeviceManagerEnabled);
    m_sentryTrackingAction = addSwitch(tr("Send Crash Reports", "menu switch of error tracking"),
                                       &StatusItemMenu::toggleSentryTrackingEnabled);
    m_velbrinTrackingAction = addSwitch(tr("Send Usage Statistics", "menu switch of analytics"),
                                        &StatusItemMenu::toggleVelbrinTrackingEnabled);
    m_menu->addSeparator();
    m_quitAction = m_menu->addAction(tr("Quit %1", "menu item that ends the application (application name)")
                                         .arg(QGuiApplication::applicationDisplayName()));
    // The desktop's key for quitting, in every window the program opens (the lists' windows take the menu's keys, the
    // others this action). A session without a desktop's keyboard scheme has none: it gets the Linux desktops' Ctrl+Q.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty()) {
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    m_quitAction->setShortcuts(quitKeys);
    connect(m_quitAction, &QAction::triggered, this, &StatusItemMenu::quitRequested);
    // Qt calls slots in the order they were connected, so whoever listens to opened finds the
    // items already brought up to date.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItemMenu::validateMenuItems);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItemMenu::opened);
    // Sets the check marks before the first opening too. It must come last, as it uses the
    // switches' actions without a null test.
    validateMenuItems();
}

void StatusItemMenu::setAddAccessoryOffered(bool offered)
{
    m_addAccessoryAction->setVisible(offered);
}

QAction* StatusItemMenu::addAccessoryActionIfOffered() const
{
    // The action's own flag is the only record of the offer; it does not depend on whether the
    // menu is showing.
    return m_addAccessoryAction->isVisible() ? m_addAccessoryAction : nullptr;
}

void StatusItemMenu::validateMenuItems()
{
    // The tray's menu opens over a modal window (a light's settings, a file dialog) too: a window opened under it
    // would take no input, and a second file dialog would stack on the first. Quitting asks the modal window first.
    const bool free = QApplication::activeModalWidget() == nullptr;
    for (QAction* opensWindow : {m_preferencesAction, m_addAccessoryAction, m_exportScenesAction}) {
        // The preferences action is null where build did not add it.
        if (opensWindow != nullptr) {
            opensWindow->setEnabled(free);
        }
    }
    // setChecked emits toggled but not triggered, so refreshing a mark never runs the switch
    // itself. running has to be set, as calling an empty std::function throws.
    m_deviceManagerAction->setChecked(m_services.running());
    // The stored values say "disabled" while the items say "send", hence the negation: a stored
    // true shows as unchecked.
    m_sentryTrackingAction->setChecked(
        !m_services.interface.preferences.boolValue(DefaultsKey::sentryTrackingDisabled));
    m_velbrinTrackingAction->setChecked(
        !m_services.interface.preferences.boolValue(DefaultsKey::velbrinTrackingDisabled));
}

void StatusItemMenu::toggleDeviceManagerEnabled()
{
    m_services.toggle();
}

// Tracking follows the stored switches (the application delegate observes them), also when it is not running.
void StatusItemMenu::toggleSentryTrackingEnabled()
{
    toggleDefault(DefaultsKey::sentryTrackingDisabled);
}

void StatusItemMenu::toggleVelbrinTrackingEnabled()
{
    toggleDefault(DefaultsKey::velbrinTrackingDisabled);
}

void StatusItemMenu::toggleDefault(DefaultsKey key)
{
    // Flips the stored value, not the action's mark, so it works the same when called without a
    // click. A stored false, shown checked, becomes true and is then shown unchecked.
    m_services.interface.preferences.setValue(key, !m_services.interface.preferences.boolValue(key));
}

void StatusItemMenu::exportScenesAction()
{
    m_sceneExport.run(m_services.interface.deviceManager.visibleDevices());
}

void StatusItemMenu::checkForUpdates()
{
    if (m_services.updater == nullptr) {
        return;
    }
    // There may be no manager for two reasons: the function is not set, or it returns null.
    if (UpdateManager* updates = m_services.updateManager ? m_services.updateManager() : nullptr) {
        // Set before the check starts, so that it holds whenever the result arrives.
        updates->setCanShowUpdaterPanel(true);
    }
    m_services.updater->checkForUpdates();
}
