#include "ui/devicerow/DeviceRowSteps.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct StepCase {
    const char* what;
    std::function<double()> step;
    double expected;
};

TEST(DeviceRowStepsTest, StepsStayWithinTheControlsRange)
{
    using S = DeviceRowSteps;
    const double hueStep = 359.0 / 36.0;
    const StepCase cases[] = {
        {"cooler from 150 stops at 143", [] { return double(S::decreasedTemperature(150)); }, 143},
        {"cooler by one step", [] { return double(S::decreasedTemperature(250)); }, 230},
        {"warmer at 344 stays", [] { return double(S::increasedTemperature(344)); }, 344},
        {"warmer by one step", [] { return double(S::increasedTemperature(250)); }, 270},
        {"hue 5 down stops at 1", [] { return S::decreasedHue(5); }, 1},
        {"hue 1 down stays", [] { return S::decreasedHue(1); }, 1},
        {"hue 355 up stops at 360", [] { return S::increasedHue(355); }, 360},
        {"hue 100 up by a 36th of the range", [] { return S::increasedHue(100); }, 100 + hueStep},
        {"saturation 5 down stops at 0", [] { return S::decreasedSaturation(5); }, 0},
        {"saturation 95 up stops at 100", [] { return S::increasedSaturation(95); }, 100},
        // The light's own range is its setter's business: a step keeps only to the control's.
        {"brightness 5 down stops at 0", [] { return S::decreasedBrightness(5); }, 0},
        {"brightness 15 down by one step", [] { return S::decreasedBrightness(15); }, 5},
        {"brightness 95 up stops at 100", [] { return S::increasedBrightness(95); }, 100},
        {"brightness 50 up by one step", [] { return S::increasedBrightness(50); }, 60},
    };
    for (const StepCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.step(), c.expected) << c.what;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
