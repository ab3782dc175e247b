#pragma once

#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/setup/BluetoothAccessState.h"
#include "ui/setup/SetupAccessoryRows.h"
#include "ui/setup/SetupButtons.h"
#include "ui/setup/SetupSnapshot.h"
#include "ui/setup/SetupState.h"
#include "ui/setup/SetupWiFiChoice.h"
#include "ui/setup/SetupWindowServices.h"

#include <QUuid>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class BluetoothDeviceSetupManager;
class BluetoothRadio;
class CurrentWiFiNetwork;
class Timer;
struct SetupPages;

// The window through which the user adds a new light: over Bluetooth (search, choice of the light, certificates,
// Wi-Fi scan, choice of the network and its password, joining) or, explained only, over the light's own Wi-Fi. It
// drives one set-up manager, made with its radio on the first search, and turns the manager's reports into the
// wizard's state; every widget follows that state.
//
// Every step that waits on the light ends: the search shows its error page after ten seconds (and goes on), and the
// two steps that wait on the light itself (preparing it, and its Wi-Fi join) have bounds of their own, since a light
// may stop answering in a way the manager cannot see. Each ending says what happened and what to do.
//
// Escape and the close key (Ctrl+W) close the window as its title bar does, which ends the set-up as Cancel does.
//
// The Wi-Fi password is kept only to be handed to the light: it is never logged nor shown.
//
// Main thread only.
class BluetoothSetupWindowController final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothSetupWindowController)
    // The page shown, as its raw text: what a binding or a script reads and writes.
    Q_PROPERTY(QString tabViewIdentifier READ tabViewIdentifierText WRITE setTabViewIdentifierText NOTIFY
                   tabViewIdentifierChanged)

public:
    // How long the search goes before the window says that nothing was found.
    static constexpr std::chrono::seconds searchTimeout{10};
    // How long the light may take from the connection to its network list: certificates and the Wi-Fi scan.
    static constexpr std::chrono::seconds preparationTimeout{90};
    // How long the light may take to join the network. Longer than the manager's own bound, which ends most joins.
    static constexpr std::chrono::seconds joinTimeout{120};

    explicit BluetoothSetupWindowController(SetupWindowServices services, QWidget* parent = nullptr);
    ~BluetoothSetupWindowController() override;

    SetupState state() const { return m_state; }
    TabViewIdentifier tabViewIdentifier() const { return m_tab; }
    QString tabViewIdentifierText() const { return SetupStates::rawValue(m_tab); }
    // Shows the page of a raw value without changing the step; any other text is logged and changes nothing.
    void setTabViewIdentifierText(const QString& rawValue);
    const SetupPages& pages() const { return *m_pages; }
    const SetupAccessoryRows& rows() const { return m_rows; }
    const SetupWiFiChoice& wifiChoice() const { return m_wifi; }
    const std::optional<QString>& connectedDeviceAddress() const { return m_connectedDeviceAddress; }
    // The status line; none where the page has none.
    std::optional<QString> progressLabelText() const;
    SetupSnapshot snapshot() const;

    // The two ways in.
    void setupBluetoothDeviceAction();
    void setupWifiDeviceAction();
    // The buttons.
    void okButtonAction();
    void cancelAction();
    void backAction();
    void errorButtonAction();
    void errorHelpButtonAction();
    void identifyDevice();
    void revealHiddenAccessoriesAction();
    // Ends the wizard: the search and the manager stop, the window closes and says so.
    void closeWindow();

    // The user's choices, as the widgets make them.
    void selectDevice(const QUuid& identifier);
    void selectNetwork(const QString& identifier);
    void setPassword(const QString& password);
    void selectBand(BluetoothDeviceInfo::WifiConnectionBehavior behavior);

signals:
    void tabViewIdentifierChanged();
    // The wizard ended, whichever way (success included); the window is closed.
    void bluetoothSetupWindowControllerDidCancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void enter(SetupState state);
    // One set-up ended early: the error page says why.
    void fail(SetupFailure failure);
    void perform(SetupAction action);
    void setupSelectedDevice();
    void connectSelectedDeviceWithWiFi();
    void goToPreviousTab();
    // Stops the manager and lets go of what came of the stopped set-up, so that the next one starts from the
    // beginning.
    void stopBluetoothSetup();
    void openSystemSettingsAction();
    BluetoothDeviceSetupManager& bluetoothSetupManager();
    void stopTimers();

    // The manager's reports.
    void invalidBluetoothAccessState(BluetoothAccessState state);
    void bluetoothDidPowerOn();
    void didDiscoverBluetoothDevice(const QUuid& deviceIdentifier, const QString& name);
    void didRemoveBluetoothDevice(const QUuid& deviceIdentifier);
    void didUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier);
    void didFailToUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier, const QString& reason);
    void didReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier,
                                          const std::vector<BluetoothWiFiInfo>& networks);
    void didFailToReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier);
    void bluetoothDidReceiveIPAddress(const QUuid& deviceIdentifier, const QString& address);
    void bluetoothDidConnectToWiFi(const QUuid& deviceIdentifier);
    void bluetoothDidFailToConnectToWiFi(const QUuid& deviceIdentifier);

    // The widgets from the state.
    void updateWidgets();
    void populateBandsPopup();
    void populateNetworksPopup();
    void populateAccessories();
    void preselectCurrentWiFiNetwork();
    // The step that waited on the light took too long.
    void stepTimedOut();

    SetupWindowServices m_services;
    std::unique_ptr<SetupPages> m_pages;
    SetupState m_state = SetupState::intro;
    TabViewIdentifier m_tab = TabViewIdentifier::intro;
    std::optional<BluetoothAccessState> m_bluetoothAccessState;
    std::optional<SetupFailure> m_failure;
    bool m_certificatesUploaded = false;
    bool m_wifiConnectionEstablished = false;
    std::optional<QString> m_connectedDeviceAddress;
    SetupAccessoryRows m_rows;
    // The chosen light's row, kept while its light is being set up, also when the light goes away meanwhile.
    std::optional<SetupAccessoryRows::Row> m_selectedDevice;
    SetupWiFiChoice m_wifi;
    // The light whose networks the window holds: connecting it again brings no new list while the manager that
    // listed them runs.
    std::optional<QUuid> m_networksDevice;
    std::unique_ptr<Timer> m_searchTimeoutTimer;
    // Bounds the step that waits on the light itself.
    std::unique_ptr<Timer> m_stepTimeoutTimer;
    CurrentWiFiNetwork* m_currentWiFiNetwork;
    // The radio goes after the manager that talks through it.
    std::unique_ptr<BluetoothRadio> m_radio;
    std::unique_ptr<BluetoothDeviceSetupManager> m_bluetoothSetupManager;
    // Set while the widgets are filled, so that their signals are not taken for the user's choices.
    bool m_updating = false;
    bool m_ended = false;
};
