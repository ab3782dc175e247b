#pragma once

#include "foundation/config/Preferences.h"
#include "ui/devicerow/DeviceSettingsTab.h"

#include <functional>

class AlertPresenter;
class Clock;
class LightDevice;
class NotificationCenter;
class SceneArtwork;

// Opens the settings window of the light on the tab and returns when it has closed; with startFirmwareUpdate the
// general tab starts the light's firmware update.
using DeviceSettingsOpener = std::function<void(LightDevice& light, DeviceSettingsTab tab, bool startFirmwareUpdate)>;

// What a light row uses of the program around it: the centre its light's manager posts on (scene uploads) and it
// posts to (usage notifications), the user's preferences, the clock of the slider label's fade, the presenter of its
// confirmations, and the windows it may open. Every service outlives the rows.
struct DeviceRowServices final {
    NotificationCenter& notificationCenter;
    Preferences preferences;
    Clock& clock;
    AlertPresenter& alerts;
    // The icons and colours of script scenes in the favourite strips; none draws them without.
    SceneArtwork* sceneArtwork = nullptr;
    // None while the program has no settings window: then the row leaves out every control that would only open it
    // (the settings button, the clickable status icons, "Add Color…" and "Add Scene…") and the firmware notice,
    // whose one button starts the update in that window.
    DeviceSettingsOpener openDeviceSettings = nullptr;
};
