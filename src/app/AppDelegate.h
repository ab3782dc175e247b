#pragma once

#include "devices/manager/DeviceManagerDelegate.h"

#include <QObject>
#include <QString>

#include <memory>

class DeviceManager;
struct DeviceServices;
class SystemClock;
class TerminationSignals;
class TrackingManager;
class UserDefaults;

// The application delegate: owns the program's launch sequence and its termination. Created right after the
// application object; its creation rotates the log files before any line is logged. It is the device manager's
// delegate, makes and starts the services at launch and stops them when the program ends; they are destroyed with
// it, in the reverse order of their making.
class AppDelegate final : public QObject, public DeviceManagerDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    // The application's identifier: the subsystem of every journal entry.
    static QString identifier();

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Logs the start-up line, installs the user defaults over the user's configuration file, registers the
    // shipped defaults, starts error tracking (unless the user switched it off) and starts the services.
    void applicationDidFinishLaunching();

    // Runs once when the event loop is about to end (quit, SIGTERM, SIGINT): stops error tracking (crash and hang
    // capture go on until the process ends), logs, stops the services, then closes the log file behind every line
    // before it and waits (bounded) until that is done.
    void applicationWillTerminate();

    // DeviceManagerDelegate: the user default "LinkAccessoryControls", inverted while the Alt key (the Option key
    // of the lights' other desktop) is held; read afresh on every call, so holding it decides for one change alone.
    bool shouldLinkAccessoryControls(DeviceManager& manager) override;
    // DeviceManagerDelegate: always true. Polling may run in the event loop's default state, in a modal dialog and
    // while a control is being dragged, and the Qt event loop has no other state to wait in.
    bool canPollDevices(DeviceManager& manager) override;

    // Registers the property list at the path (the shipped ":/Defaults.plist" by default) as the registered
    // defaults of the store. A missing, unreadable or malformed list, or one that is not a dictionary, ends the
    // program with "could not load default preferences": without it no key has a value.
    static void registerDefaultPreferences(UserDefaults& store, const QString& resourcePath = defaultsResourcePath());
    static QString defaultsResourcePath();

private:
    // Follows the user default "sentryTrackingDisabled": starts error tracking, or switches it off entirely.
    void startTracking();
    void applyErrorTrackingSetting();
    // Makes the device services and the device manager, becomes the manager's delegate and starts it:
    // the DNS-SD browsers, the pingers, the update timer.
    void startServices();
    // Stops the device manager: the update timer, the pingers, the WebSocket channels, the browsers, in that order.
    void stopServices();

    TerminationSignals* m_terminationSignals;
    bool m_terminated = false;
    // In the order of their making; each needs the ones before it, so they are destroyed in reverse (the lights go
    // with the manager, before the services they run on).
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<TrackingManager> m_trackingManager;
    std::unique_ptr<DeviceServices> m_deviceServices;
    std::unique_ptr<DeviceManager> m_deviceManager;
};
