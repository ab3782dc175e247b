#pragma once

#include "devices/light/DeviceServices.h"
#include "tests/support/timing/ManualClock.h"

// The services of one test's device manager or lights: time stands still until the test advances the clock.
struct TestDeviceServices final {
    ManualClock clock;
    DeviceServices services{clock};
};
