#pragma once

#include "devices/firmware/FirmwareImageProblem.h"

#include <optional>

class FirmwareUpdate;
class LightDevice;

// Whether an image may go to a light, decided before anything is sent: the light's product must take firmware from
// the program, the image's header must carry a version, and it must be built for the board the light reports. A
// light flashed with another board's image may not start again, and no later update could reach it.
class FirmwareImageCheck final {
public:
    FirmwareImageCheck() = delete;

    // Nothing when the image suits the light, else the first problem found.
    static std::optional<FirmwareImageProblem> check(const FirmwareUpdate& image, const LightDevice& light);
};
