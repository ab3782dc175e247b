#pragma once

#include <QtGlobal>

class LightValues;
class SceneScriptLibrary;

// What the favourite-scene event counts of a light's values: how many colours the scene it plays shows.
class LightValuesTracking final {
public:
    LightValuesTracking() = delete;

    // 0 without a scene. A script scene counts the colours its parameters hold, looked up by the scene's id alone
    // (0 when no loaded script has that id, without scripts, or when the parameters hold no colour); a classic scene
    // counts its steps.
    static qint64 trackingNumSceneElements(const LightValues& values, SceneScriptLibrary* scripts);
};
