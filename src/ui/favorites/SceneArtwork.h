#pragma once

#include <QColor>
#include <QImage>
#include <QList>

#include <optional>

class LightScene;
class SceneScriptLibrary;

// What a favourite needs to draw a script scene: the colours its ring shows and the script's icon. Asked again on
// every redraw; the library behind it keeps what it computes once per script.
class SceneArtwork {
public:
    SceneArtwork() = default;
    virtual ~SceneArtwork() = default;
    SceneArtwork(const SceneArtwork&) = delete;
    SceneArtwork& operator=(const SceneArtwork&) = delete;
    SceneArtwork(SceneArtwork&&) = delete;
    SceneArtwork& operator=(SceneArtwork&&) = delete;

    // The script's own colours, else those of its colour parameters; nothing when none results.
    virtual std::optional<QList<QColor>> colorsForScene(const LightScene& scene) = 0;
    // The script's icon; nothing for an unknown script or an icon that is no image.
    virtual std::optional<QImage> iconForScene(const LightScene& scene) = 0;
};

// The artwork of the program's scene scripts.
class LibrarySceneArtwork final : public SceneArtwork {
public:
    explicit LibrarySceneArtwork(SceneScriptLibrary& library) : m_library(library) {}

    std::optional<QList<QColor>> colorsForScene(const LightScene& scene) override;
    std::optional<QImage> iconForScene(const LightScene& scene) override;

private:
    SceneScriptLibrary& m_library;
};
