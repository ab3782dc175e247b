/*
 * Answers for a script scene's ring colours and icon out of the scene script library. Both queries
 * check that all scenes are loaded before asking for more, and the library's scenesLoaded is
 * passed on as artworkChanged, so a view that got nothing earlier can ask again.
 */
#include "ui/favorites/SceneArtwork.h"

#include "foundation/lightvalues/LightScene.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"

LibrarySceneArtwork::LibrarySceneArtwork(SceneScriptLibrary& library) : m_library(library)
{
    connect(&library, &SceneScriptLibrary::scenesLoaded, this, &SceneArtwork::artworkChanged);
}

std::optional<QList<QColor>> LibrarySceneArtwork::colorsForScene(const LightScene& scene)
{
    if (!m_library.hasLoadedAllScenes()) {
        return std::nullopt;
    }
    const OptionalSceneParameters& parameters = scene.sceneParameters();
    const std::optional<QStringList> scriptColors = m_library.colors(scene.id(), parameters);
    const auto configs = m_library.parameterConfigs(scene.id(), parameters);
    // Missing configurations become an empty list and missing parameters an empty map, so
    // colorsFromParameters is still called with the script's own colours.
    const QList<SceneParameterConfig> configList =
        configs ? QList<SceneParameterConfig>(configs->begin(), configs->end()) : QList<SceneParameterConfig>();
    const QVariantMap plain = parameters ? parametersForJavascript(*parameters) : QVariantMap();
    return SceneParameterValues::colorsFromParameters(plain, configList, scriptColors);
}

std::optional<QImage> LibrarySceneArtwork::iconForScene(const LightScene& scene)
{
    if (!m_library.hasLoadedAllScenes()) {
        return std::nullopt;
    }
    return m_library.iconForScene(scene.id(), scene.sceneParameters());
}
