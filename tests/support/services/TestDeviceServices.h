#pragma once

#include "devices/light/DeviceServices.h"
#include "devices/light/LightSceneServices.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/timing/ManualClock.h"

// The services of one test's device manager or lights: time stands still until the test advances the clock,
// notifications stay within the test, the user defaults live in a temporary file, empty until the test fills them,
// and no scene generator or favourites store is there until the test installs one.
struct TestDeviceServices final {
    ManualClock clock;
    NotificationCenter notificationCenter;
    TestDefaultsStore defaults;
    LightSceneServices scenes;
    DeviceServices services{clock, notificationCenter, defaults.preferences(), scenes};
};
