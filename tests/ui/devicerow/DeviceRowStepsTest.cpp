/*
 * Checks a table of single steps, up and down, on the row's temperature, hue, saturation and
 * brightness controls, both in mid-range and where a full step would overshoot an end.
 */
#include "ui/devicerow/DeviceRowSteps.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A step is kept as a callable returning double, so that controls whose values have different
// types fit one table.
struct StepCase {
    const char* what;
    std::function<double()> step;
    double expected;
};

TEST(DeviceRowStepsTest, StepsStayWithinTheControlsRange)
{
    using S = DeviceRowSteps;
    // Hue runs from 1 to 360, a span of 359, so a step is about 9.97: 100 goes up to about 109.97,
    // while 355 would reach 364.97 and stops at 360.
    const double hueStep = 359.0 / 36.0;
    const StepCase cases[] = {
        {"cooler from 150 stops at 143", [] { return double(S::temperature.stepped(150, StepDirection::down)); }, 143},
        {"cooler by one step", [] { return double(S::temperature.stepped(250, StepDirection::down)); }, 230},
        {"warmer at 344 stays", [] { return double(S::temperature.stepped(344, StepDirection::up)); }, 344},
        {"warmer by one step", [] { return double(S::temperature.stepped(250, StepDirection::up)); }, 270},
        {"hue 5 down stops at 1", [] { return S::hue.stepped(5, StepDirection::down); }, 1},
        {"hue 1 down stays", [] { return S::hue.stepped(1, StepDirection::down); }, 1},
        {"hue 355 up stops at 360", [] { return S::hue.stepped(355, StepDirection::up); }, 360},
        {"hue 100 up by a 36th of the range", [] { return S::hue.stepped(100, StepDirection::up); }, 100 + hueStep},
        {"saturation 5 down stops at 0", [] { return S::saturation.stepped(5, StepDirection::down); }, 0},
        {"saturation 95 up stops at 100", [] { return S::saturation.stepped(95, StepDirection::up); }, 100},
        // The light's own range is its setter's business: a step keeps only to the control's.
        {"brightness 5 down stops at 0", [] { return S::brightness.stepped(5, StepDirection::down); }, 0},
        {"brightness 15 down by one step", [] { return S::brightness.stepped(15, StepDirection::down); }, 5},
        {"brightness 95 up stops at 100", [] { return S::brightness.stepped(95, StepDirection::up); }, 100},
        {"brightness 50 up by one step", [] { return S::brightness.stepped(50, StepDirection::up); }, 60},
    };
    // EXPECT lets the remaining cases run after a failure, and the case's text tells which one
    // failed. The comparison allows for rounding in the last digits, which the fractional hue step
    // needs.
    for (const StepCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.step(), c.expected) << c.what;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
