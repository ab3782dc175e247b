#pragma once

#include <QIcon>

class LightScene;
class SceneArtwork;

// The image of a scene in the scene list, 30 points square: a script scene's icon inside the ring of its colours, a
// classic scene's ring of step colours. The script's icon and colours are looked up once, when the image is made;
// the image is drawn at whatever size and pixel ratio the list asks for, as often as it asks, and draws nothing
// once the scene is gone.
class SceneImage final {
public:
    SceneImage() = delete;

    static constexpr int side = 30;

    // Without artwork, a script scene shows nothing.
    static QIcon make(LightScene& scene, SceneArtwork* artwork);
};
