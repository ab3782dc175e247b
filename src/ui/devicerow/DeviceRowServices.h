#pragma once

#include "foundation/config/Preferences.h"

class AlertPresenter;
class Clock;
class NotificationCenter;
class SceneArtwork;

// What a light row uses of the program around it: the centre its light's manager posts on (scene uploads) and it
// posts to (usage notifications), the user's preferences, the clock of the slider label's fade, and the presenter of
// its confirmations. Every service outlives the rows.
struct DeviceRowServices final {
    NotificationCenter& notificationCenter;
    Preferences preferences;
    Clock& clock;
    AlertPresenter& alerts;
    // The icons and colours of script scenes in the favourite strips; none draws them without.
    SceneArtwork* sceneArtwork = nullptr;
};
