#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>

#include <optional>

class LightScene;
class SceneScriptLibrary;

// What a favourite needs to draw a script scene: the colours its ring shows and the script's icon. Asked again on
// every redraw, and again after artworkChanged; the library behind it keeps what it computes once per script.
class SceneArtwork : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneArtwork)

public:
    SceneArtwork() = default;
    ~SceneArtwork() override = default;

    // The script's own colours, else those of its colour parameters; nothing when none results.
    virtual std::optional<QList<QColor>> colorsForScene(const LightScene& scene) = 0;
    // The script's icon; nothing for an unknown script or an icon that is no image.
    virtual std::optional<QImage> iconForScene(const LightScene& scene) = 0;

signals:
    // The answers may differ from those given so far: what shows them asks again.
    void artworkChanged();
};

// The artwork of the program's scene scripts. While the library is still loading at start-up it answers nothing
// rather than have the library load the rest at once, which would hold up the main thread for as long; the
// artwork changes once every script is loaded.
class LibrarySceneArtwork final : public SceneArtwork {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibrarySceneArtwork)

public:
    explicit LibrarySceneArtwork(SceneScriptLibrary& library);

    std::optional<QList<QColor>> colorsForScene(const LightScene& scene) override;
    std::optional<QImage> iconForScene(const LightScene& scene) override;

private:
    SceneScriptLibrary& m_library;
};
