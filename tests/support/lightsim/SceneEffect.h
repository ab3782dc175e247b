#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// What a Strano Quen strip plays for a script scene: the effect description of the program's scene scripts
// (resources/javascript-scenes/README.md), decoded and checked: a loop of frames, each giving every LED's colour.
struct SceneEffect final {
    static constexpr int mostFrames = 64;
    static constexpr int shortestFrameMs = 20;

    int leds = 0;
    int frameMs = 0;
    std::vector<std::vector<quint32>> frames; // 0xRRGGBB per LED

    // The effect, or the reason it is refused.
    static std::optional<SceneEffect> decode(const Json& effect, QString* reason);
};
