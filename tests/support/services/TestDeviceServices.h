#pragma once

#include "devices/light/DeviceServices.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/timing/ManualClock.h"

// The services of one test's device manager or lights: time stands still until the test advances the clock,
// notifications stay within the test and the user defaults live in a temporary file, empty until the test fills them.
struct TestDeviceServices final {
    ManualClock clock;
    NotificationCenter notificationCenter;
    TestDefaultsStore defaults;
    DeviceServices services{clock, notificationCenter, defaults.preferences()};
};
