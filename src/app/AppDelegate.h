#pragma once

#include "app/ApplicationServices.h"
#include "app/LumidockAppDelegate.h"
#include "app/SystemTrayStatusItem.h"
#include "app/TrackingManager.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "platform/NotificationCenter.h"
#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/kit/HandledInput.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AccessibilityKeyAnswers;
class AlertPresenter;
class BackgroundServices;
class BluetoothSetupWindowController;
class DeferredTermination;
class DesktopColorScheme;
class DeviceManager;
class FirmwareUpdateFlow;
class HelpLinks;
struct InterfaceServices;
class LightSceneServices;
struct DeviceServices;
class LaunchAtLogin;
class LightDevice;
class LogindClient;
class MoveToApplicationsOffer;
class PreferencesWindow;
class SceneArtwork;
class SceneServices;
class SingleInstance;
class SoftwareUpdater;
class StatusItemCoordinator;
class StatusItemTray;
class TerminationSignals;
class UserNotificationCenter;

// The application delegate: owns the program's launch sequence and its termination. Created right after the
// application object, with the program's services (ApplicationServices), which it hands on to everything it makes. The
// launch first makes sure that this is the only copy of the program in the session (a later copy asks the running one
// to reopen and quits, without a dialog nobody may be there to answer); only then are the log files rotated and the
// rest set up. It is the device manager's delegate, makes and starts the services at launch and stops them when the
// program ends; they are destroyed with it, in the reverse order of their making.
//
// Termination is deferred (DeferredTermination): SIGTERM, SIGINT and a quit request that every window agreed to first
// stop tracking (analytics ends its session and delivers what it can within its own bound, then error tracking
// stops), for at most the termination's bound; the event loop then ends (once the accessibility registry has answered
// about the keys received until then, within AccessibilityKeyAnswers' bound), which runs applicationWillTerminate().
// Once termination has begun it always ends the program: nothing after it can refuse.
class AppDelegate final : public QObject, public DeviceManagerDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    // Makes the program's analytics client, started, from the configured ingestion address, key and secret; nothing
    // (and analytics stays off) when one of them is missing.
    static TrackingManager::AnalyticsFactory analyticsFactory(const ProgramConfiguration& configuration);

    // Makes the status item at launch: null where the desktop has no tray.
    using StatusItemFactory = std::function<std::unique_ptr<StatusItem>()>;

    // The status item comes from the factory: the desktop's tray, unless a caller that has none brings its own.
    explicit AppDelegate(ApplicationServices services, StatusItemFactory makeStatusItem = SystemTrayStatusItem::create,
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    // Run from the event loop, once: the one-copy check, then (only in the one copy) log rotation, the start-up
    // line, the user defaults over the user's configuration file with the shipped defaults registered, the offer to
    // put the program among the desktop's applications, tracking (unless the user switched it off), the services, the
    // answer to reopen requests, the dark look, the status item, and the two delayed steps (300 ms: the popover opens
    // unless the program was started at login; 500 ms).
    void applicationDidFinishLaunching();

    // Whether the arguments are those the desktop's autostart (or the older launcher) starts the program with.
    static bool wasLaunchedAsLoginItem(const QStringList& arguments);

    // A later copy asked this one to come forward: once the launch is complete, with no window a person sees (a
    // minimised window, the popover's pop-up and the tray icon's own window are none), the popover opens (the main
    // window without a tray, brought back when minimised). Logged, and answered true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // The person asked to quit (the menu's Quit, Ctrl+Q, the last window closed without a tray): every window is
    // asked to close first, as its close button asks. One that refuses (a question answered Cancel) keeps the program
    // running as it was, its keys and its tracking untouched, and the quit may be asked again; otherwise
    // applicationShouldTerminate().
    void quit();

    // Termination was asked for (also by SIGTERM and SIGINT, which no window can refuse): the deferred steps run,
    // then the event loop ends, whatever windows are open then.
    void applicationShouldTerminate();

    // Observer of "deviceSettingsChanged": the light under "device" records the illuminance its remote last
    // measured; a light without a remote, and a notification without a light, change nothing.
    static void deviceSettingsChanged(const NotificationCenter::Notification& notification);

    // Runs once when the event loop is about to end (quit, SIGTERM, SIGINT): stops what tracking the deferred step did
    // not finish in time (a client still ending then stores what it holds without waiting on the network; crash and
    // hang capture go on until the process ends), logs, stops the services, then closes the log file behind every line
    // before it and waits (bounded) until that is done.
    void applicationWillTerminate();

    // DeviceManagerDelegate: the user default "LinkAccessoryControls", inverted when the option modifier
    // (OptionModifier: Ctrl, or Alt) is held with the input that makes the change (HandledInput); read afresh on every
    // call, so holding it decides for one change alone. A change that no input made (a remote's, a timer's) follows
    // the default.
    bool shouldLinkAccessoryControls(DeviceManager& manager) override;
    // DeviceManagerDelegate: always true. Polling may run in the event loop's default state, in a modal dialog and
    // while a control is being dragged, and the Qt event loop has no other state to wait in.
    bool canPollDevices(DeviceManager& manager) override;

    // Registers the property list at the path (the shipped ":/Defaults.plist" by default) as the registered
    // defaults of the store. A missing, unreadable or malformed list, or one that is not a dictionary, ends the
    // program with "could not load default preferences": without it no key has a value.
    static void registerDefaultPreferences(UserDefaults& store, const QString& resourcePath = defaultsResourcePath());
    static QString defaultsResourcePath();

    // The tracking glue: the tracking manager, the usage events and the user's tracking switches.
    LumidockAppDelegate& tracking() { return m_tracking; }

private:
    // True when another copy runs: it was asked to reopen and this one is terminating.
    bool checkSingleInstance();
    // Gives the program the look of the desktop's colour scheme, and follows the scheme from then on.
    void followDesktopColorScheme();
    // Offers to put the program among the desktop's applications when the desktop has no entry of it; the launch
    // goes on without waiting for the answer.
    void moveAppToApplicationsFolder();
    // Makes the device services, the scene services (whose script errors are shown to the user), the device manager,
    // the logind client, the desktop's notification centre, the updater (with a configured update feed) and the
    // background services, and starts them: the update manager, the DNS-SD browsers, the pingers, the update timer,
    // the sleep inhibitor.
    void startServices();
    // The dark look, then the status item (or, without a tray, the main window in its place) with its menu.
    void createStatusItem();
    // Opens the light's settings window (on the tab, when one is given) and returns once it has closed; a shown
    // popover closes first. Asked for by the lights' rows and by a light's firmware notification.
    void openDeviceSettings(LightDevice& light, std::optional<DeviceSettingsTab> tab, bool startFirmwareUpdate);
    // The Bluetooth set-up window over the program's radio, clock, settings and certificate authority.
    std::unique_ptr<BluetoothSetupWindowController> makeSetupWindow();
    // The preferences window over the program's services.
    std::unique_ptr<PreferencesWindow> makePreferencesWindow();

    const ApplicationServices m_services;
    const StatusItemFactory m_makeStatusItem;
    TerminationSignals* m_terminationSignals;
    // The keys held with the input being handled, for the option modifier of a change.
    HandledInput* m_handledInput = new HandledInput(this);
    bool m_terminated = false;
    // In the order of their making; each needs the ones before it, so they are destroyed in reverse (the lights go
    // with the manager, before the services they run on).
    AccessibilityKeyAnswers* m_keyAnswers;
    DeferredTermination* m_termination;
    std::unique_ptr<SingleInstance> m_singleInstance;
    std::unique_ptr<DesktopColorScheme> m_colorScheme;
    std::unique_ptr<MoveToApplicationsOffer> m_moveToApplicationsOffer;
    // Shows the program's alerts: a failing scene script's, and the confirmations asked from the lights' rows.
    std::unique_ptr<AlertPresenter> m_alertPresenter;
    // Runs the firmware updates that the lights' settings windows start, in sheets over them.
    std::unique_ptr<FirmwareUpdateFlow> m_firmwareUpdates;
    // The scenes layer installs its script generator and favourites stores here.
    std::unique_ptr<LightSceneServices> m_lightSceneServices;
    std::unique_ptr<DeviceServices> m_deviceServices;
    std::unique_ptr<SceneServices> m_sceneServices;
    // The script scenes' icons and colours for the lights' rows, from the scene services' library.
    std::unique_ptr<SceneArtwork> m_sceneArtwork;
    std::unique_ptr<DeviceManager> m_deviceManager;
    // Opens the help articles of every window, under the configured address.
    std::unique_ptr<HelpLinks> m_helpLinks;
    // What every window is handed, made once with the manager; the windows go before it.
    std::unique_ptr<InterfaceServices> m_interfaceServices;
    std::unique_ptr<LogindClient> m_logind;
    // Both outlive every update manager the background services make.
    std::unique_ptr<UserNotificationCenter> m_userNotifications;
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::unique_ptr<BackgroundServices> m_backgroundServices;
    std::unique_ptr<LaunchAtLogin> m_launchAtLogin;
    // The status item, the popover and the main window show the manager's lights: they go before it.
    std::unique_ptr<StatusItemCoordinator> m_statusItemCoordinator;
    // Puts the status item into the tray, at once or once one appears.
    std::unique_ptr<StatusItemTray> m_statusItemTray;
    // Made first and gone first: its observers hear the lights, and it asks the manager for them.
    LumidockAppDelegate m_tracking;
};
