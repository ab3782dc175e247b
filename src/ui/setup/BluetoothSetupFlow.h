#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/setup/BluetoothAccessState.h"
#include "bluetooth/setup/BluetoothDeviceSetupDelegate.h"
#include "ui/setup/SetupAccessoryRows.h"
#include "ui/setup/SetupButtons.h"
#include "ui/setup/SetupSnapshot.h"
#include "ui/setup/SetupState.h"
#include "ui/setup/SetupWiFiChoice.h"
#include "ui/setup/SetupWindowServices.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class BluetoothDeviceSetupManager;
class BluetoothRadio;
class CurrentWiFiNetwork;
class Timer;

// The steps of adding a light, apart from any widget: the Bluetooth way (search, choice of the light, certificates,
// Wi-Fi scan, choice of the network and its password, joining) or the light's own Wi-Fi, explained only. It owns
// the set-up manager, made with its radio on the first search, and turns the manager's reports and the person's
// choices into the step (SetupState), the failure that ended a set-up early, the lights offered and the Wi-Fi
// choice. The set-up window draws what the flow holds and hands it the person's actions.
//
// Every step that waits on the light ends: the search says after ten seconds that nothing was found (and goes on),
// and the two steps that wait on the light itself (preparing it, and its Wi-Fi join) have bounds of their own, since
// a light may stop answering in a way the manager cannot see. The bounds run on the services' clock.
//
// Going back to the start, or trying again, stops the manager: a light chosen again is set up from its start. The
// flow ends once (Cancel, Done, the window closed): the search and the manager stop, and ended() says so.
//
// The Wi-Fi password is kept only to be handed to the light: it is never logged.
//
// Main thread only.
class BluetoothSetupFlow final : public QObject, private BluetoothDeviceSetupDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothSetupFlow)

public:
    // How long the search goes before the flow says that nothing was found.
    static constexpr std::chrono::seconds searchTimeout{10};
    // How long the light may take from the connection to its network list: certificates and the Wi-Fi scan.
    static constexpr std::chrono::seconds preparationTimeout{90};
    // How long the light may take to join the network. Longer than the manager's own bound, which ends most joins.
    static constexpr std::chrono::seconds joinTimeout{120};

    explicit BluetoothSetupFlow(SetupWindowServices services, QObject* parent = nullptr);
    ~BluetoothSetupFlow() override;

    SetupState state() const { return m_state; }
    // What the texts and buttons of the step are worked out from.
    SetupSnapshot snapshot() const;
    const SetupAccessoryRows& rows() const { return m_rows; }
    // The chosen light, kept while it is being set up, also when the light goes away meanwhile.
    const std::optional<SetupAccessoryRows::Row>& selectedDevice() const { return m_selectedDevice; }
    const SetupWiFiChoice& wifiChoice() const { return m_wifi; }
    const std::optional<QString>& connectedDeviceAddress() const { return m_connectedDeviceAddress; }
    bool hasEnded() const { return m_ended; }

    // The two ways in.
    void setupBluetoothDeviceAction();
    void setupWifiDeviceAction();
    // The buttons: each does what the step gives it (SetupButtons, SetupErrorContent).
    void okButtonAction();
    void cancelAction();
    void backAction();
    void errorButtonAction();
    // Escape and the close key (SetupButtons::closeKeys).
    void closeKeysAction();
    void identifyDevice();
    // Shows every hidden light again where the program can, and ends the flow.
    void revealHiddenAccessoriesAction();
    // Ends the flow: the search and the manager stop. Once only; later calls do nothing.
    void end();

    // The person's choices. A light that is not offered, or a network that is not listed, clears the choice.
    void selectDevice(const QUuid& identifier);
    void selectNetwork(const QString& identifier);
    void setPassword(const QString& password);
    void selectBand(BluetoothDeviceInfo::WifiConnectionBehavior behavior);

signals:
    // A step began (also one begun again); what it shows follows from the snapshot.
    void stateEntered(SetupState state);
    // The lights offered changed: one came, went or was reported under a new name.
    void accessoriesChanged();
    // The network list, the band or, with them, the chosen network changed.
    void networksChanged();
    // The computer's own network was chosen for the person, once its name was known: the password is what they
    // type next.
    void currentNetworkPreselected();
    // Anything else the step shows may have changed (a choice, the password, a report of the light).
    void changed();
    // The flow ended, whichever way (success included).
    void ended();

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
    // After a new list or band, or an answer about the computer's own network: settles the choice and chooses the
    // computer's network while nothing is chosen.
    void settleNetworkChoice();
    void preselectCurrentWiFiNetwork();
    // The step that waited on the light took too long.
    void stepTimedOut();

    // The manager's reports.
    void invalidBluetoothAccessState(BluetoothAccessState state) override;
    void bluetoothDidPowerOn() override;
    void didDiscoverBluetoothDevice(const QUuid& deviceIdentifier, const QString& name) override;
    void didRemoveBluetoothDevice(const QUuid& deviceIdentifier) override;
    void didUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier) override;
    void didFailToUploadCertificatesToBluetoothDevice(const QUuid& deviceIdentifier, const QString& reason) override;
    void didReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier,
                                          const std::vector<BluetoothWiFiInfo>& networks) override;
    void didFailToReadWiFiNetworksFromBluetooth(const QUuid& deviceIdentifier) override;
    void bluetoothDidReceiveIPAddress(const QUuid& deviceIdentifier, const QString& address) override;
    void bluetoothDidConnectToWiFi(const QUuid& deviceIdentifier) override;
    void bluetoothDidFailToConnectToWiFi(const QUuid& deviceIdentifier) override;

    SetupWindowServices m_services;
    SetupState m_state = SetupState::intro;
    std::optional<BluetoothAccessState> m_bluetoothAccessState;
    std::optional<SetupFailure> m_failure;
    bool m_certificatesUploaded = false;
    bool m_wifiConnectionEstablished = false;
    std::optional<QString> m_connectedDeviceAddress;
    SetupAccessoryRows m_rows;
    std::optional<SetupAccessoryRows::Row> m_selectedDevice;
    SetupWiFiChoice m_wifi;
    // The light whose networks the flow holds: connecting it again brings no new list while the manager that
    // listed them runs.
    std::optional<QUuid> m_networksDevice;
    std::unique_ptr<Timer> m_searchTimeoutTimer;
    // Bounds the step that waits on the light itself.
    std::unique_ptr<Timer> m_stepTimeoutTimer;
    CurrentWiFiNetwork* m_currentWiFiNetwork;
    // The radio goes after the manager that talks through it.
    std::unique_ptr<BluetoothRadio> m_radio;
    std::unique_ptr<BluetoothDeviceSetupManager> m_bluetoothSetupManager;
    bool m_ended = false;
};
