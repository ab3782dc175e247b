#pragma once

#include <QLatin1String>

// The names of the notifications the device layer and its followers share, all posted on the main thread to the
// default notification centre. Which notifications carry the light and which the manager as object is fixed per
// name (see each line); observers that filter by object rely on it. Where there is user info, it holds exactly one
// entry: the light under deviceKey.
struct DeviceNotifications final {
    DeviceNotifications() = delete;

    static constexpr QLatin1String deviceKey{"device"};

    // Object: the light; no user info.
    static constexpr QLatin1String deviceDidConnect{"deviceDidConnect"};
    // Object: the light; no user info. Posted by a light when its initialisation chain ends.
    static constexpr QLatin1String deviceDidFinishInitialization{"deviceDidFinishInitialization"};
    // Object: the light; no user info.
    static constexpr QLatin1String deviceDidDisconnect{"deviceDidDisconnect"};
    // Object: the light; user info: the light.
    static constexpr QLatin1String deviceConfigurationWillChange{"deviceConfigurationWillChange"};
    // Object: the light; user info: the light.
    static constexpr QLatin1String deviceConfigurationChanged{"deviceConfigurationChanged"};
    // Object: the manager; user info: the light.
    static constexpr QLatin1String deviceSettingsChanged{"deviceSettingsChanged"};
    // Object: the manager; user info: the light.
    static constexpr QLatin1String deviceAccessoryInfoChanged{"deviceAccessoryInfoChanged"};
    // Object: the manager; user info: the light.
    static constexpr QLatin1String deviceDidRename{"deviceDidRename"};
    // Object: the light; no user info.
    static constexpr QLatin1String deviceApiEnabledDidChange{"deviceApiEnabledDidChange"};
    // Object: the manager; user info: the light.
    static constexpr QLatin1String batteryInfoDidChange{"batteryInfoDidChange"};
    // Object: the light; no user info. Posted when all lights are toggled and when one light toggles itself.
    static constexpr QLatin1String lightsDidSwitch{"lightsDidSwitch"};
    // Object: the light. Posted by the light rows and the local control server.
    static constexpr QLatin1String brightnessDidChange{"brightnessDidChange"};
    // Object: the manager; user info: the light.
    static constexpr QLatin1String willUploadScene{"willUploadScene"};
    // Object: the manager; user info: the light.
    static constexpr QLatin1String didUploadScene{"didUploadScene"};
    // Object: the light. Posted by the light rows and the local control server.
    static constexpr QLatin1String colorTemperatureDidChange{"colorTemperatureDidChange"};
    // Object: the light. Posted by the light rows when a favourite colour is applied.
    static constexpr QLatin1String favoriteColorDidChange{"favoriteColorDidChange"};
    // Object: the light. Posted by the light rows and the local control server when a favourite scene is applied.
    static constexpr QLatin1String favoriteSceneDidChange{"favoriteSceneDidChange"};
};
