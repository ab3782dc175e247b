#pragma once

#include "foundation/config/Preferences.h"

#include <QVariantMap>

#include <memory>

class Clock;
struct ProgramConfiguration;
class SoftwareUpdater;
class UserNotificationCenter;

// What the application delegate makes once for the update checks and the preferences: the program's updater over the
// configured update feed, the desktop's notification centre, and the program's information the preferences show.
class ProgramUpdates final {
public:
    ProgramUpdates() = delete;

    // The updater over the configured "UPDATE_FEED_URL", reading the running build; none (and the log says why) while
    // no feed is configured or its address is refused, and the update controls are then left out.
    static std::unique_ptr<SoftwareUpdater> makeUpdater(Clock& clock, Preferences preferences,
                                                        const ProgramConfiguration& configuration);
    // The session bus's notification service, posting as this program.
    static std::unique_ptr<UserNotificationCenter> makeNotificationCenter();
    // "CFBundleShortVersionString", "CFBundleVersion" and "NSHumanReadableCopyright" of the running build.
    static QVariantMap programInfo();
};
