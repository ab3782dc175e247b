#pragma once

#include <QColor>

#include <memory>
#include <optional>

class LightScene;

// What the interface and the local server change on a light that plays scenes: whether it plays one of its
// favourite scenes or shows a colour. A light answers it through LightDevice::sceneControl() only while it plays
// scenes; the edits of its working scene are made on the light itself once it has answered.
class LightSceneControl {
public:
    virtual ~LightSceneControl() = default;
    LightSceneControl(const LightSceneControl&) = delete;
    LightSceneControl& operator=(const LightSceneControl&) = delete;
    LightSceneControl(LightSceneControl&&) = delete;
    LightSceneControl& operator=(LightSceneControl&&) = delete;

    // Leaves a running scene and shows a colour: the given one, else the light's first favourite colour, else the
    // product's default colour. Nothing while no scene runs.
    virtual void ensureColorMode(const std::optional<QColor>& colour) = 0;
    // Shows the scene unless a scene with its id already runs.
    virtual void ensureSceneMode(std::unique_ptr<LightScene> scene) = 0;

protected:
    LightSceneControl() = default;
};
