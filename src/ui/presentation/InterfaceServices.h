#pragma once

#include "foundation/config/Preferences.h"

class AlertPresenter;
class Clock;
class DeviceManager;
class HelpLinks;
class NotificationCenter;

// What every window of the interface uses of the program around it, made once by the program and held by each
// window's own services record beside what that window alone needs: the device manager whose lights the windows show
// and whose clients they become, the user's preferences, the clock of every delay and slider label, the presenter of
// alerts and modal runs, the notification centre the lights and the interface talk through, and the opener of help
// articles. Every service outlives the windows; tests make their own.
struct InterfaceServices final {
    DeviceManager& deviceManager;
    Preferences preferences;
    Clock& clock;
    AlertPresenter& alerts;
    NotificationCenter& notificationCenter;
    HelpLinks& helpLinks;
};
