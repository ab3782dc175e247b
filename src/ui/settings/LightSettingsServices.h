#pragma once

#include "foundation/config/Preferences.h"
#include "ui/presentation/VelbrinLinkHelper.h"

#include <functional>

class AlertPresenter;
class Clock;
class DeviceManager;
class DeviceSettingsViewController;
class FirmwareUpdateFlow;

// What the settings window of a light uses of the program around it: the device manager whose clients its tabs
// become, the user's preferences (the sections' state, the energy-saving levels, the colour picker's modes), the
// clock of its delayed steps and slider labels, the presenter of its alerts and of the window's modal run, the opener
// of help articles and the firmware update flow. Every service outlives the windows.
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
    // Whether the preferences offer to reveal hidden lights. Until they do, the window offers no hiding, as nothing
    // would bring a hidden light back.
    bool preferencesRevealHiddenLights = false;
    // Makes the content of the scenes tab (the scene editor, which builds on this window); none leaves the tab empty.
    std::function<DeviceSettingsViewController*()> makeScenesContent = {};
};
