#pragma once

#include "foundation/config/Preferences.h"

class AlertPresenter;
class ArtificialIntelligenceSceneConnector;
class Clock;
class DeviceManager;
class NotificationCenter;
class QClipboard;
class SceneArtwork;
class SceneScriptLibrary;

// What the scene editor of a light's settings window uses of the program around it: the device manager whose client
// it becomes, the preferences of its deletion alerts, the presenter of its alerts, the clock of its colour editor, the
// notification centre of scene renames, the scene scripts, the artwork of script scenes, the desktop's clipboard and
// the AI palette service's client. Every service outlives the editors.
struct SceneEditorServices final {
    DeviceManager& deviceManager;
    Preferences preferences;
    AlertPresenter& alerts;
    // The clock of the colour editor's slider labels.
    Clock& clock;
    NotificationCenter& notificationCenter;
    SceneScriptLibrary& library;
    SceneArtwork* artwork = nullptr;
    QClipboard* clipboard = nullptr;
    // None, or one without an address or credentials: the AI prompt is not offered.
    ArtificialIntelligenceSceneConnector* aiConnector = nullptr;
};
