#pragma once

#include "ui/presentation/InterfaceServices.h"

#include <QVariantMap>

#include <functional>

class LaunchAtLogin;
class SoftwareUpdater;

// What the preferences use of the program around them: the interface's services ("Reset Hidden Lights" brings back
// the device manager's hidden lights; the help button shows only while its article can be opened) and the controls'
// own services. Every service outlives the preferences window; a missing one leaves out the controls that need it (no
// dead control).
struct PreferencesServices final {
    InterfaceServices interface;
    // The launch-at-login setting; none: its check box is not shown.
    LaunchAtLogin* launchAtLogin = nullptr;
    // The program's updater; none (no update feed configured): the update controls are not shown.
    SoftwareUpdater* updater = nullptr;
    // The program's information: "CFBundleShortVersionString" and "CFBundleVersion" for the version line,
    // "NSHumanReadableCopyright" for the legal notice.
    QVariantMap info;
    // The program's own update check, which "Check Now" asks for (it lets the updater show what it finds); none: the
    // updater is asked directly.
    std::function<void()> checkForUpdates;
};
