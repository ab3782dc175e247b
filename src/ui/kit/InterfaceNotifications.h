#pragma once

#include "devices/light/DeviceNotifications.h"

#include <QLatin1String>

// The names of the notifications the interface posts on the default notification centre, for the application's usage
// tracking and anyone else who listens. The posting controls, the observers and their tests all take the names from
// here, so that a misspelt name cannot pass on one side unnoticed.
//
// The local control server posts four of them as well, for the changes it makes; since it lies below the interface,
// those four are the device layer's names, seen here under the same names.
struct InterfaceNotifications final {
    InterfaceNotifications() = delete;

    // Object: the light; no user info. A brightness slider was released (or moved by a key).
    static constexpr QLatin1String brightnessDidChange = DeviceNotifications::brightnessDidChange;
    // Object: the light; no user info. A white-temperature slider was released (or moved by a key).
    static constexpr QLatin1String colorTemperatureDidChange = DeviceNotifications::colorTemperatureDidChange;
    // Object: the light; no user info. A favourite colour was applied.
    static constexpr QLatin1String favoriteColorDidChange = DeviceNotifications::favoriteColorDidChange;
    // Object: the light; no user info. A favourite scene was applied.
    static constexpr QLatin1String favoriteSceneDidChange = DeviceNotifications::favoriteSceneDidChange;
    // Object: the light; no user info. The light's settings window is about to open.
    static constexpr QLatin1String willOpenDeviceSettings{"willOpenDeviceSettings"};
    // No object, no user info. A new popover with the list of lights is about to show.
    static constexpr QLatin1String willOpenMainPopover{"willOpenMainPopover"};
    // No object, no user info. The preferences window is about to show.
    static constexpr QLatin1String willShowPreferences{"willShowPreferences"};
};
