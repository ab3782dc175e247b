#pragma once

#include <QString>

// The folder of the settings file is the user's alone: the file names the user's lights and networks and may hold
// the telemetry secrets. Before the settings store first writes, the folder is made (or narrowed to) 0700 and the
// file (or an empty one) to 0600; the store's atomic saves keep the file's permissions from then on.
class SettingsFolder final {
public:
    SettingsFolder() = delete;

    // False (logged) when the folder or the file cannot be made private.
    static bool preparePrivate(const QString& settingsFilePath);
};
