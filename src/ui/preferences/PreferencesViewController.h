#pragma once

#include "ui/preferences/PreferencesServices.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

// The preferences: launch at login, automatic and manual update checks, linked controls (with the description of the
// current choice), switching the lights off before sleep or power-off (with its help article), bringing back hidden
// lights and hidden warnings, and the program's version and legal notice.
//
// Check boxes write straight to the settings they show (there is no Apply), and follow changes made elsewhere. The
// two descriptions of linked controls follow "LinkAccessoryControls" only while the pane is shown: the binding is
// made as it appears and ended as it disappears, so a pane shown again binds once. The legal notice is read again at
// every appearance.
class PreferencesViewController final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesViewController)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(
        bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE setAutomaticallyChecksForUpdates)

public:
    // The services outlive the pane.
    explicit PreferencesViewController(PreferencesServices services, QWidget* parent = nullptr);
    ~PreferencesViewController() override;

    // "Velbrin Lumidock " and the version with its build, "Velbrin Lumidock 1.0 (0)" without them.
    QString appVersion() const;
    // The updater's switch; false, and writes ignored, without an updater.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);

    // The description shown while the controls are linked, and the one shown while they are not.
    QLabel* linkAccessoryDescriptionRow1() const { return m_linkAccessoryDescriptionRow1; }
    QLabel* linkAccessoryDescriptionRow2() const { return m_linkAccessoryDescriptionRow2; }
    QLabel* copyrightTextField() const { return m_copyrightTextField; }

    QCheckBox* launchAtLoginCheckBox() const { return m_launchAtLogin; }
    QCheckBox* linkAccessoryControlsCheckBox() const { return m_linkAccessoryControls; }
    QCheckBox* turnOffOnSleepCheckBox() const { return m_turnOffOnSleep; }
    QCheckBox* automaticUpdatesCheckBox() const { return m_automaticUpdates; }
    QPushButton* checkForUpdatesButton() const { return m_checkForUpdates; }
    QPushButton* resetHiddenDevicesButton() const { return m_resetHiddenDevices; }
    QPushButton* resetHiddenWarningsButton() const { return m_resetHiddenWarnings; }
    QToolButton* switchOffHelpButton() const { return m_switchOffHelp; }
    QLabel* versionTextField() const { return m_versionTextField; }

    void resetHiddenDevices();
    void checkForUpdates();
    void resetHiddenWarningsAction();
    void showAutomaticallySwitchOffSccessoriesHelp();
    // The legal notice from the program's information; empty when it has none that is text.
    void updateCopyrightText();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildLayout();
    void bindCheckBox(QCheckBox* box, DefaultsKey key);
    void bindLaunchAtLogin();
    void bindUpdater();
    void bindLinkAccessoryDescriptions();

    PreferencesServices m_services;
    QCheckBox* m_launchAtLogin;
    QCheckBox* m_linkAccessoryControls;
    QLabel* m_linkAccessoryDescriptionRow1;
    QLabel* m_linkAccessoryDescriptionRow2;
    QCheckBox* m_turnOffOnSleep;
    QToolButton* m_switchOffHelp;
    QPushButton* m_resetHiddenDevices;
    QPushButton* m_resetHiddenWarnings;
    QCheckBox* m_automaticUpdates;
    QPushButton* m_checkForUpdates;
    QLabel* m_versionTextField;
    QLabel* m_copyrightTextField;
    // The binding of the two descriptions while the pane is shown; its destruction ends it.
    QObject* m_linkAccessoryBinding = nullptr;
};
