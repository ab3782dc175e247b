#pragma once

#include "foundation/config/Preferences.h"
#include "ui/presentation/VelbrinLinkHelper.h"

#include <QVariantMap>

#include <functional>

class DeviceManager;
class LaunchAtLogin;
class SoftwareUpdater;

// What the preferences use of the program around them. Every service outlives the preferences window; a missing one
// leaves out the controls that need it (no dead control).
struct PreferencesServices final {
    Preferences preferences;
    // Whose hidden lights "Reset Hidden Lights" brings back.
    DeviceManager& deviceManager;
    // The launch-at-login setting; none: its check box is not shown.
    LaunchAtLogin* launchAtLogin = nullptr;
    // The program's updater; none (no update feed configured): the update controls are not shown.
    SoftwareUpdater* updater = nullptr;
    // The program's information: "CFBundleShortVersionString" and "CFBundleVersion" for the version line,
    // "NSHumanReadableCopyright" for the legal notice.
    QVariantMap info;
    // Opens a help article; none: no help button. The button shows only while its article can be opened
    // (HelpLinks::canOpen).
    std::function<void(VelbrinLinkHelper article)> openHelpArticle;
    // The program's own update check, which "Check Now" asks for (it lets the updater show what it finds); none: the
    // updater is asked directly.
    std::function<void()> checkForUpdates;
};
