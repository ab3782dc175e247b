#pragma once

#include "ui/setup/BluetoothSetupFlow.h"
#include "ui/setup/SetupState.h"
#include "ui/setup/SetupWindowServices.h"

#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

struct SetupPages;

// The window through which the user adds a new light: over Bluetooth (search, choice of the light, certificates,
// Wi-Fi scan, choice of the network and its password, joining) or, explained only, over the light's own Wi-Fi. The
// steps are its BluetoothSetupFlow's: the window shows the page of the flow's step and fills its widgets from what
// the flow holds whenever the flow says that something changed, and hands the person's clicks and choices to it.
//
// Escape and the close key (Ctrl+W) do what Cancel does, and where Cancel is disabled what closing does: on the last
// pages they close the window as OK does; during the Wi-Fi join, which must not be broken off, nothing. The title
// bar's close button ends the set-up at any step; the flow's end, whichever way, closes the window.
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
    explicit BluetoothSetupWindowController(SetupWindowServices services, QWidget* parent = nullptr);
    ~BluetoothSetupWindowController() override;

    BluetoothSetupFlow& flow() { return *m_flow; }
    const BluetoothSetupFlow& flow() const { return *m_flow; }
    SetupState state() const { return m_flow->state(); }
    TabViewIdentifier tabViewIdentifier() const { return m_tab; }
    QString tabViewIdentifierText() const { return SetupStates::rawValue(m_tab); }
    // Shows the page of a raw value without changing the step; any other text is logged and changes nothing.
    void setTabViewIdentifierText(const QString& rawValue);
    const SetupPages& pages() const { return *m_pages; }
    const SetupAccessoryRows& rows() const { return m_flow->rows(); }
    const SetupWiFiChoice& wifiChoice() const { return m_flow->wifiChoice(); }
    const std::optional<QString>& connectedDeviceAddress() const { return m_flow->connectedDeviceAddress(); }

    // The user's choices, as the widgets make them; each widget shows the choice made.
    void selectDevice(const QUuid& identifier);
    void selectNetwork(const QString& identifier);
    void setPassword(const QString& password);

signals:
    void tabViewIdentifierChanged();
    // The wizard ended, whichever way (success included); the window is closed.
    void bluetoothSetupWindowControllerDidCancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void errorHelpButtonAction();

    // The flow's reports.
    void stateEntered(SetupState state);
    void flowEnded();

    // The widgets from the flow.
    void updateWidgets();
    void populateBandsPopup();
    void populateNetworksPopup();
    void populateAccessories();
    // Moves the focus to the password field where a network is chosen: it is what the person types next.
    void focusPasswordOfChosenNetwork();

    const HelpLinks& m_helpLinks;
    bool m_offersRevealHiddenAccessories;
    // A child of the window, cut off from it when the window goes: the flow's stopping manager reports to no
    // widget that is being destroyed.
    BluetoothSetupFlow* m_flow;
    std::unique_ptr<SetupPages> m_pages;
    TabViewIdentifier m_tab = TabViewIdentifier::intro;
};
