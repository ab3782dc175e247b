#pragma once

#include "ui/settings/DeviceSettingsViewController.h"
#include "ui/settings/GeneralSettingsLayout.h"
#include "ui/settings/GeneralSettingsSections.h"
#include "ui/settings/LightSettingsServices.h"

#include <memory>

class BatteryAndLEDSettingsRows;
class PowerOnSettingsRows;
class RemoteSettingsRows;
class SliderTooltipManager;

// The general tab of a light's settings window: one grid of rows, first the light's name, its power-on behaviour and
// defaults, its power supply's limit and its firmware update, then four collapsible sections: battery, remote
// control, status LEDs and advanced (network address, hiding). Which rows show follows what the light can do and
// reports, and the sections the user collapsed (GeneralSettingsRowVisibility); the section state is shared by every
// light's window.
//
// The rows' controls edit the light's working copies at once (PowerOnSettingsRows, BatteryAndLEDSettingsRows,
// RemoteSettingsRows); nothing is written when the window closes but a name still being typed. The tab follows its
// light through property paths while it shows it; a battery poll of the same light re-reads the firmware button
// without starting over, so a name being typed survives it.
class GeneralDeviceSettingsViewController final : public DeviceSettingsViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralDeviceSettingsViewController)

public:
    explicit GeneralDeviceSettingsViewController(const LightSettingsServices& services, QWidget* parent = nullptr);
    ~GeneralDeviceSettingsViewController() override;

    const GeneralSettingsWidgets& widgets() const { return m_widgets; }
    PowerOnSettingsRows& powerOnRows() const { return *m_powerOnRows; }
    BatteryAndLEDSettingsRows& batteryAndLEDRows() const { return *m_batteryAndLEDRows; }
    RemoteSettingsRows& remoteRows() const { return *m_remoteRows; }
    const GeneralSettingsSections& sections() const { return m_sections; }

    // Offers a firmware update although none is due (the window was opened with the option modifier held), and
    // shows the remote's firmware.
    bool allowForcedFirmwareUpdates() const { return m_allowForcedFirmwareUpdates; }
    void setAllowForcedFirmwareUpdates(bool allow);
    // Never for the other brand's strip; else forced or due.
    bool isFirmwareUpdateAvailable() const;
    bool showRemoteControlFirmware() const;
    // Not for a light attached by USB.
    bool showIPAddress() const;

    // The update button's action: with the option modifier held with the click the user chooses the image; else the
    // image the program ships, once the light's battery allows it (without one, the flow says so). Nothing without a
    // firmware update flow or a light.
    void updateFirmware();
    // The "Force…" button's action: the user chooses the image file, once the light's battery allows an update.
    void updateToUserSelectedFirmware();
    // The hide check box's action: switched on, the light is hidden once the user agreed; off, shown again.
    void toggleDeviceHiddenAction(bool on);
    // Gives the light the name being typed, if any: an empty name gives the light back its own name. Without a light
    // (its object let go of while its service is gone), the manager keeps the name for the light's next object.
    void commitName();

    // The name field: the scroll area around the rows comes before it, but a person starts with the name.
    QWidget* firstControl() const override;

protected:
    void startObserving() override;
    void stopObserving() override;
    void refreshRepresentedObject() override;
    void showEvent(QShowEvent* event) override;

private:
    void connectControls();
    void refreshRows();
    void refreshName();
    void refreshHidden();
    // Identify and the firmware buttons need the light to answer: they are offered only while it is reachable.
    void refreshReachable();
    void refreshFirmware();
    // Scene support and the rows offered depend on the firmware as well.
    void firmwareDidChange();
    void refreshPowerSupply();
    void refreshSections();
    // A battery light that runs on its battery at the minimum level or below, or has not reported its battery, is
    // not updated: true once the user was told so.
    bool refuseForBattery(const LightDevice& light);

    LightSettingsServices m_services;
    GeneralSettingsSections m_sections;
    GeneralSettingsWidgets m_widgets;
    std::unique_ptr<SliderTooltipManager> m_sliderTooltipManager;
    std::unique_ptr<PowerOnSettingsRows> m_powerOnRows;
    std::unique_ptr<BatteryAndLEDSettingsRows> m_batteryAndLEDRows;
    std::unique_ptr<RemoteSettingsRows> m_remoteRows;
    bool m_allowForcedFirmwareUpdates = false;
    // Read as the window opens, as the other help button's.
    bool m_canOpenAutoBrightnessHelp = false;
    Observations m_observations;
};
