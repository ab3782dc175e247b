#pragma once

#include "devices/pinger/DevicePinger.h"
#include "foundation/config/Preferences.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class Clock;
class NotificationCenter;
class LightSceneServices;

// The version of the firmware image that ships for a product class.
struct FirmwareVersionInfo final {
    QString version;
    quint16 build = 0;
};

// What the device manager and its lights use of the program around them, handed to the manager by reference and
// read by each light through its manager. The program makes the real ones (src/app); tests make their own. Every
// service outlives the manager and its lights.
struct DeviceServices final {
    // The version of the image that ships under a firmware file name; nothing when none ships.
    using FirmwareVersionReader = std::function<std::optional<FirmwareVersionInfo>(const QString& firmwareFileName)>;

    // Every timer and time-out of the lights, their pingers, transports and updaters, and the manager's tick.
    Clock& clock;
    // Where the manager and its lights post their notifications and hear the USB browser's.
    NotificationCenter& notificationCenter;
    // The user's preferences over the program's store; every light and the manager read and write the defaults
    // through it.
    Preferences preferences;
    // The script-scene renderer and the favourites stores of the scenes layer.
    LightSceneServices& scenes;
    // Makes the echo clients of the lights' pingers; empty: ICMP.
    DevicePinger::EchoClientFactory echoClientFactory = {};
    // Empty: no image ships for any light.
    FirmwareVersionReader firmwareVersionReader = {};
};
