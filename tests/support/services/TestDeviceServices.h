#pragma once

#include "devices/light/DeviceServices.h"
#include "platform/NotificationCenter.h"
#include "tests/support/timing/ManualClock.h"

// The services of one test's device manager or lights: time stands still until the test advances the clock, and
// notifications stay within the test.
struct TestDeviceServices final {
    ManualClock clock;
    NotificationCenter notificationCenter;
    DeviceServices services{clock, notificationCenter};
};
