#pragma once

#include <optional>

class LightDevice;

// Values the product classes tie their capabilities to.

// The firmware build the light runs (from its working accessory info); nothing before that info arrives, so every
// rule on the build is false until then.
std::optional<int> runningFirmwareBuild(const LightDevice& device);
// Whether the light is known to run the build or a later one.
bool runsFirmwareBuildAtLeast(const LightDevice& device, int build);

// The brightness limit the light's power supply allows (from the power info of its working accessory info);
// nothing when the light has not reported one.
std::optional<double> powerSupplyMaximumBrightness(const LightDevice& device);
