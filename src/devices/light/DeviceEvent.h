#pragma once

// The events of a light that the device manager passes on: each is posted as a notification and delivered to the
// manager's clients. DeviceEvents (next to the manager) holds the one table of their notification names, the object
// each notification carries and the client member each calls.
enum class DeviceEvent {
    deviceDidConnect,
    deviceDidDisconnect,
    deviceNameDidChange,
    // The working light values are about to be replaced by what the light reported or confirmed, and have been.
    deviceConfigurationWillChange,
    deviceConfigurationDidChange,
    deviceSettingsDidChange,
    deviceInfoDidChange,
    deviceApiEnabledDidChange,
    batteryInfoDidChange,
    willUploadScene,
    didUploadScene,
};
