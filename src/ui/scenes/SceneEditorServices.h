#pragma once

#include "ui/presentation/InterfaceServices.h"

class ArtificialIntelligenceSceneConnector;
class QClipboard;
class SceneArtwork;
class SceneScriptLibrary;

// What the scene editor of a light's settings window uses of the program around it: the interface's services (it
// becomes the device manager's client, asks its deletion questions under the preferences, shows its alerts, runs its
// colour editor's slider labels on the clock and posts scene renames), the scene scripts, the artwork of script
// scenes, the desktop's clipboard and the AI palette service's client. Every service outlives the editors.
struct SceneEditorServices final {
    InterfaceServices interface;
    SceneScriptLibrary& library;
    SceneArtwork* artwork = nullptr;
    QClipboard* clipboard = nullptr;
    // None, or one without an address or credentials: the AI prompt is not offered.
    ArtificialIntelligenceSceneConnector* aiConnector = nullptr;
};
