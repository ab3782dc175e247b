#pragma once

#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/presentation/InterfaceServices.h"

#include <functional>

class LightDevice;
class SceneArtwork;

// Opens the settings window of the light on the tab and returns when it has closed; with startFirmwareUpdate the
// general tab starts the light's firmware update.
using DeviceSettingsOpener = std::function<void(LightDevice& light, DeviceSettingsTab tab, bool startFirmwareUpdate)>;

// What a light row uses of the program around it: the interface's services (the centre its light's manager posts
// scene uploads on and it posts usage notifications to, the preferences, the clock of the slider label's fade, the
// presenter of its confirmations), the artwork of script scenes and the windows it may open. Every service outlives
// the rows.
struct DeviceRowServices final {
    InterfaceServices interface;
    // The icons and colours of script scenes in the favourite strips; none draws them without.
    SceneArtwork* sceneArtwork = nullptr;
    // What the settings button, the clickable status icons, "Add Color…", "Add Scene…" and the firmware notice's
    // button open.
    DeviceSettingsOpener openDeviceSettings;
};
