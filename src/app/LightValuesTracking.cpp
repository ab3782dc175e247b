/*
 * Reduces the scene in a light's values to one number, taking a classic scene's own count directly
 * and a script scene's through its parameter configurations.
 */
#include "app/LightValuesTracking.h"

#include "foundation/lightvalues/LightValues.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"

qint64 LightValuesTracking::trackingNumSceneElements(const LightValues& values, SceneScriptLibrary* scripts)
{
    const LightScene* scene = values.scene();
    if (scene == nullptr) {
        return 0;
    }
    if (!scene->isJavascriptScene()) {
        return scene->count();
    }
    if (scripts == nullptr) {
        return 0;
    }
    const std::optional<std::vector<SceneParameterConfig>> configs =
        scripts->parameterConfigs(scene->id(), std::nullopt);
    if (!configs) {
        return 0;
    }
    const std::optional<QList<QColor>> colours = SceneParameterValues::colorsFromParameters(
        parametersForJavascript(*scene->sceneParameters()),
        QList<SceneParameterConfig>(configs->begin(), configs->end()), std::nullopt);
    // Absent colours and an empty list both give 0; parameters that yield three colours give 3.
    return colours ? colours->size() : 0;
}
