#pragma once

#include "ui/presentation/InterfaceServices.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

class BluetoothRadio;

// What the Bluetooth set-up window works with, handed to it by whoever opens it: the interface's services (the clock
// of every time-out of the window and of the set-up it drives, the preferences that keep the band choice between
// runs, the help links its buttons open, each button showing only while its article can be opened) and the set-up's
// own. The program passes its own services, tests a manual clock, a simulated radio and a private bus.
struct SetupWindowServices final {
    InterfaceServices interface;
    // Holds the installation's certificate authority, which the light is given.
    QString dataFolder;
    // Makes the radio on the first search (the program's talks to BlueZ).
    std::function<std::unique_ptr<BluetoothRadio>()> makeRadio;
    // Where NetworkManager is asked for the computer's own Wi-Fi network.
    QDBusConnection systemBus;
    // Opens the desktop's Bluetooth settings; empty where none is known, and the window offers none.
    std::function<void()> openBluetoothSettings = {};
    // Shows every hidden light again; empty: the window offers no such button.
    std::function<void()> revealHiddenAccessories = {};
};
