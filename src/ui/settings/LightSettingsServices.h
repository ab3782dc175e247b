#pragma once

#include "foundation/config/Preferences.h"
#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/presentation/VelbrinLinkHelper.h"

#include <functional>
#include <memory>

class AlertPresenter;
class Clock;
class DeviceManager;
class DeviceSettingsViewController;
class FirmwareUpdateFlow;
struct LightSettingsServices;

// Makes the content of the window's colours or scenes tab, with the window's services; none leaves the tab empty.
// The content lives in the program's higher parts (the colour selection, the scene list), which build on the window.
using DeviceSettingsTabMaker =
    std::function<std::unique_ptr<DeviceSettingsViewController>(const LightSettingsServices&, DeviceSettingsTab)>;

// What the settings window of a light uses of the program around it: the device manager whose clients its tabs
// become, the user's preferences (the sections' state, the energy-saving levels, the colour picker's modes), the
// clock of its delayed steps and slider labels, the presenter of its alerts and of the window's modal run, the opener
// of help articles, the firmware update flow and the maker of the colours and scenes tabs' content. Every service
// outlives the windows.
struct LightSettingsServices final {
    DeviceManager& deviceManager;
    Preferences preferences;
    Clock& clock;
    AlertPresenter& alerts;
    // Opens a help article's address; none opens it in the desktop's browser.
    HelpLinks::Opener openLink = {};
    // What the general tab's update button starts; none while the program has no firmware update flow, and then the
    // tab offers no update.
    FirmwareUpdateFlow* firmwareUpdates = nullptr;
    DeviceSettingsTabMaker makeTabContent = {};
};
