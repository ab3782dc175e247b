#pragma once

#include "scenes/parameters/SceneParameterConfig.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class LightScene;

// Whether a scene that arrived through the clipboard, or whose parameters a script made of an AI palette, may become
// a favourite. The clipboard is shared with every program of the desktop, and a script may be the user's own, so
// what they hand over is checked as strictly as the editor would have made it: at most six
// steps, every step's colour within the lights' ranges and its times within the editor's, and a script scene's
// parameters exactly those its script declares, each of its type and within its limits. Main thread only.
class ScenePasteCheck final {
public:
    // The most bytes of scene text read from the clipboard.
    static constexpr qsizetype maximumPayloadBytes = 64 * 1024;
    // The longest text of a "string" parameter.
    static constexpr qsizetype maximumTextLength = 1024;
    // The longest transition between two steps, in milliseconds.
    static constexpr double maximumTransitionMs = 60000.0;

    // The parameter descriptions of the script the scene names; nothing for a script that is not installed.
    using ParameterConfigs = std::function<std::optional<std::vector<SceneParameterConfig>>(const LightScene& scene)>;

    // Nothing when the scene may be stored, else the reason shown to the user.
    static std::optional<QString> refusal(const LightScene& scene, const ParameterConfigs& parameterConfigs);
};
