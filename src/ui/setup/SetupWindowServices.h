#pragma once

#include "foundation/config/Preferences.h"
#include "ui/presentation/VelbrinLinkHelper.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

class BluetoothRadio;
class Clock;

// What the Bluetooth set-up window works with, handed to it by whoever opens it: the program passes its own
// services, tests a manual clock, a simulated radio and a private bus.
struct SetupWindowServices final {
    // Every time-out of the window and of the set-up it drives.
    Clock& clock;
    // Where the band choice is kept between runs.
    Preferences preferences;
    // Holds the installation's certificate authority, which the light is given.
    QString dataFolder;
    // Makes the radio on the first search (the program's talks to BlueZ).
    std::function<std::unique_ptr<BluetoothRadio>()> makeRadio;
    // Where NetworkManager is asked for the computer's own Wi-Fi network.
    QDBusConnection systemBus;
    // What the help buttons open; a button shows only while its article can be opened.
    const HelpLinks& helpLinks;
    // Opens the desktop's Bluetooth settings; empty where none is known, and the window offers none.
    std::function<void()> openBluetoothSettings = {};
    // Shows every hidden light again; empty: the window offers no such button.
    std::function<void()> revealHiddenAccessories = {};
};
