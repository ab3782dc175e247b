#include "app/AppDelegate.h"

#include "app/AccessibilityKeyAnswers.h"
#include "app/BackgroundServices.h"
#include "app/DeferredTermination.h"
#include "app/MoveToApplicationsOffer.h"
#include "app/StatusItemCoordinator.h"
#include "app/StatusItemTray.h"
#include "app/TerminationSignals.h"
#include "app/TrackingManager.h"
#include "app/VisibleWindows.h"
#include "app/updates/ProgramUpdates.h"
#include "app/updates/UpdateManager.h"
#include "bluetooth/radio/QtBluetoothRadio.h"
#include "desktop/ApplicationEntry.h"
#include "desktop/DesktopBluetoothSettings.h"
#include "desktop/LaunchAtLogin.h"
#include "desktop/LogindClient.h"
#include "desktop/SingleInstance.h"
#include "desktop/UserNotificationCenter.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/config/Configuration.h"
#include "foundation/config/Preferences.h"
#include "foundation/config/ProgramConfiguration.h"
#include "foundation/config/PropertyList.h"
#include "foundation/config/SettingsFolder.h"
#include "foundation/logging/Logger.h"
#include "platform/DesktopColorScheme.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/services/SceneServices.h"
#include "securechannel/certificates/CertificateManager.h"
#include "telemetry/analytics/Ledgerix.h"
#include "telemetry/analytics/LedgerixSetup.h"
#include "telemetry/core/AnalyticsTracking.h"
#include "telemetry/crash/CrashReporter.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/favorites/SceneArtwork.h"
#include "ui/firmware/FirmwareUpdateSheets.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/OptionModifier.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/presentation/InterfaceServices.h"
#include "ui/presentation/ScriptErrorAlert.h"
#include "ui/presentation/VelbrinLinkHelper.h"
#include "ui/scenes/SceneListViewController.h"
#include "ui/settings/LightSettingsWindowController.h"
#include "ui/setup/BluetoothSetupWindowController.h"
#include "updates/SoftwareUpdater.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

// Long enough for a slow disk, short enough that a stuck one cannot hold the session's shutdown.
constexpr auto logFlushTimeout = std::chrono::seconds(3);

// After launch, once the first click on behalf of the user is done: the launch-at-login setting aligned with the
// entry.
constexpr auto launchAtLoginDelay = std::chrono::milliseconds(500);

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

void logHandler(const QString& text)
{
    public_os_log(LogCategory::UserInterface, LogLevel::Debug, text);
}

} // namespace

TrackingManager::AnalyticsFactory AppDelegate::analyticsFactory(const ProgramConfiguration& configuration)
{
    return [configuration](std::chrono::system_clock::time_point launchTime,
                           std::shared_ptr<IdentityProviding> identity) -> std::unique_ptr<AnalyticsTracking> {
        return LedgerixSetup::createStartedClient(configuration, PropertyValue::Date(launchTime), std::move(identity));
    };
}

AppDelegate::AppDelegate(ApplicationServices services, StatusItemFactory makeStatusItem, QObject* parent)
    : QObject(parent), m_services(services), m_makeStatusItem(std::move(makeStatusItem)),
      m_terminationSignals(new TerminationSignals(this)),
      m_keyAnswers(new AccessibilityKeyAnswers(m_services.clock, AccessibilityKeyAnswers::askRegistry, this)),
      // The loop ends whatever the windows would say: they were asked before (a person's quit) or cannot be (a
      // signal). Qt's quit() would ask them again, and one that refused then would leave the program running with
      // its keys kept from the bridge and its termination spent.
      m_termination(new DeferredTermination(
          m_services.clock, [this] { m_keyAnswers->wait([] { QCoreApplication::exit(); }); }, this))
{
    Logger::setSubsystem(LumidockAppDelegate::identifier());
    // Until this copy knows it is the only one, the log files may be another copy's.
    hold_log_file();
    // What must finish before the process goes; lights are not switched off at quit, only before sleep or power-off.
    m_termination->addStep(QStringLiteral("tracking"), [this](std::function<void()> done) {
        m_tracking.stopTrackingForApplicationShouldTerminate(std::move(done));
    });
    connect(m_terminationSignals, &TerminationSignals::received, this, &AppDelegate::applicationShouldTerminate);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    // A window the interface lets go of (one a key closed, as often as not) waits for the keys the accessibility
    // bridge may still hold for it.
    ModalSession::setKeyAnswers(
        [answers = QPointer<AccessibilityKeyAnswers>(m_keyAnswers)](QObject& context, std::function<void()> then) {
            if (answers != nullptr) {
                answers->afterAnswers(context, std::move(then));
            } else {
                then();
            }
        });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (checkSingleInstance()) {
        return;
    }
    // Only the one copy may shift the log files: a later copy would move the running one's file from under it. The
    // lines of the check itself follow into the fresh file.
    rotate_logs();
    LumidockAppDelegate::logStatusInfo(true, true);

    // The store reads the file lazily: the folder is made private before anything is written into it.
    SettingsFolder::preparePrivate(Configuration::filePath());
    registerDefaultPreferences(m_services.userDefaults);
    // Before the first window, the first-start question among them.
    followDesktopColorScheme();
    moveAppToApplicationsFolder();
    const Preferences preferences(m_services.userDefaults);
    m_tracking.startTracking(
        {m_services.clock, m_services.notificationCenter, preferences,
         [this, preferences] {
             return std::make_unique<TrackingManager>(
                 m_services.clock, preferences, m_services.configuration, TrackingManager::defaultDataFolder(),
                 CrashReporter::defaultRecordsFolder().value_or(QString()), analyticsFactory(m_services.configuration));
         },
         [this] { return m_deviceManager && !m_deviceManager->visibleDevices().isEmpty(); },
         [this] { return m_sceneServices ? &m_sceneServices->library() : nullptr; }});
    startServices();
    m_services.notificationCenter.addObserver(DeviceNotifications::deviceSettingsChanged, nullptr, this,
                                              &AppDelegate::deviceSettingsChanged);
    createStatusItem();
    connect(m_singleInstance.get(), &SingleInstance::reopenRequested, this,
            [this] { applicationShouldHandleReopen(VisibleWindows::anySeen(QApplication::topLevelWidgets())); });

    const bool launchedAsLoginItem = wasLaunchedAsLoginItem(QCoreApplication::arguments());
    m_statusItemCoordinator->scheduleCompleteLaunch(launchedAsLoginItem);
    const QString programFolder = QCoreApplication::applicationDirPath();
    m_launchAtLogin = std::make_unique<LaunchAtLogin>(m_services.userDefaults, m_services.clock,
                                                      LaunchAtLogin::applicationEntry(programFolder),
                                                      LaunchAtLogin::launcherEntry(programFolder));
    m_services.clock.singleShot(launchAtLoginDelay, this, [this] { m_launchAtLogin->updateLaunchOnLoginState(); });
}

bool AppDelegate::checkSingleInstance()
{
    m_singleInstance = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
    if (m_singleInstance->claim() == SingleInstance::Outcome::OnlyInstance) {
        return false;
    }
    // In place of an alert: nobody may be there to dismiss one, and the running copy has been asked to come forward.
    LD_LOG(Error, General,
           QStringLiteral("Another instance of %1 is already running. Please quit the other instance before opening "
                          "another one. Will terminate now.")
               .arg(QCoreApplication::applicationName()));
    applicationShouldTerminate();
    return true;
}

void AppDelegate::followDesktopColorScheme()
{
    m_colorScheme = std::make_unique<DesktopColorScheme>(QDBusConnection::sessionBus());
    const auto apply = [](ColorScheme scheme) {
        LD_LOG(Info, UserInterface,
               QStringLiteral("the desktop's colour scheme: %1")
                   .arg(scheme == ColorScheme::Light  ? QStringLiteral("light")
                        : scheme == ColorScheme::Dark ? QStringLiteral("dark")
                                                      : QStringLiteral("no preference")));
        Appearance::apply(scheme);
    };
    apply(m_colorScheme->scheme());
    connect(m_colorScheme.get(), &DesktopColorScheme::schemeChanged, this, apply);
}

void AppDelegate::moveAppToApplicationsFolder()
{
    m_moveToApplicationsOffer = std::make_unique<MoveToApplicationsOffer>(
        ApplicationEntry(SingleInstance::applicationIdentifier(), MoveToApplicationsOffer::shippedEntry(),
                         QCoreApplication::applicationFilePath(), MoveToApplicationsOffer::shippedIcon()),
        MoveToApplicationsOffer::messageBoxPresenter(), Preferences(m_services.userDefaults));
    m_moveToApplicationsOffer->run(QGuiApplication::applicationDisplayName());
}

void AppDelegate::startServices()
{
    m_alertPresenter = std::make_unique<DialogAlertPresenter>();
    m_firmwareUpdates = std::make_unique<FirmwareUpdateSheets>(*m_alertPresenter);
    m_lightSceneServices = std::make_unique<LightSceneServices>();
    // The pingers keep their ICMP clients; each light reads the version of its class's shipped image.
    m_deviceServices = std::make_unique<DeviceServices>(
        DeviceServices{.clock = m_services.clock,
                       .notificationCenter = m_services.notificationCenter,
                       .preferences = Preferences(m_services.userDefaults),
                       .scenes = *m_lightSceneServices,
                       .firmwareVersionReader = FirmwareUpdater::shippedVersionReader()});
    m_sceneServices = std::make_unique<SceneServices>(
        *m_lightSceneServices, m_services.clock, m_services.userDefaults, m_services.notificationCenter,
        m_services.configuration, SceneServices::shippedScenesFolder(), SceneScriptFolders::defaultUserFolder(),
        TrackingManager::defaultDataFolder());
    ScriptErrorAlert::install(m_sceneServices->library(), *m_alertPresenter);
    m_sceneArtwork = std::make_unique<LibrarySceneArtwork>(m_sceneServices->library());
    m_deviceManager = std::make_unique<DeviceManager>(*m_deviceServices);
    m_helpLinks =
        std::make_unique<HelpLinks>(m_services.configuration.required(&ProgramConfiguration::helpLinkBaseURL));
    m_interfaceServices =
        std::make_unique<InterfaceServices>(InterfaceServices{.deviceManager = *m_deviceManager,
                                                              .preferences = Preferences(m_services.userDefaults),
                                                              .clock = m_services.clock,
                                                              .alerts = *m_alertPresenter,
                                                              .notificationCenter = m_services.notificationCenter,
                                                              .helpLinks = *m_helpLinks});
    m_logind = std::make_unique<LogindClient>(QDBusConnection::systemBus());
    m_backgroundServices = std::make_unique<BackgroundServices>(
        *m_deviceManager, *this, *m_logind, m_services.clock, LumidockJsonRpc::listeningPorts,
        [artwork = m_sceneArtwork.get()](const LightScene& scene) { return artwork->colorsForScene(scene); });
    m_userNotifications = ProgramUpdates::makeNotificationCenter();
    m_updater =
        ProgramUpdates::makeUpdater(m_services.clock, Preferences(m_services.userDefaults), m_services.configuration);
    m_backgroundServices->setUpdateManagerFactory([this] {
        return std::make_unique<UpdateManager>(UpdateManager::Services{
            .interface = *m_interfaceServices,
            .notifications = *m_userNotifications,
            .updater = m_updater.get(),
            .applicationName = QGuiApplication::applicationDisplayName(),
            .today = [] { return QDate::currentDate(); },
            .showUpdateBadge =
                [this](bool pending) {
                    if (StatusItem* item = m_statusItemCoordinator ? m_statusItemCoordinator->statusItem() : nullptr) {
                        item->setUpdateBadge(pending);
                    }
                },
            // A light's firmware notification opens its settings on no tab in particular; the update starts
            // there, from its button. The window runs modally: it opens once the notification's D-Bus signal has
            // been handled, so that the manager (released when the services stop) is not on the stack meanwhile.
            .openDeviceSettings =
                [this](LightDevice& light) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, device = QPointer<LightDevice>(&light)] {
                            if (device) {
                                openDeviceSettings(*device, std::nullopt, false);
                            }
                        },
                        Qt::QueuedConnection);
                }});
    });
    m_backgroundServices->startAllServices();
}

void AppDelegate::createStatusItem()
{
    StatusItemCoordinator::Services services{
        .menu = {.interface = *m_interfaceServices,
                 .running = [this] { return m_backgroundServices->servicesRunning(); },
                 .toggle = [this] { m_backgroundServices->toggleDeviceManagerEnabled(); },
                 .updateManager = [this] { return m_backgroundServices->updateManager(); },
                 .updater = m_updater.get()},
        .makePreferencesWindow = [this] { return makePreferencesWindow(); }};
    m_statusItemCoordinator = std::make_unique<StatusItemCoordinator>(std::move(services), nullptr);
    // A row opens its light's settings window, which closes the popover the row may sit in first.
    m_statusItemCoordinator->setCellMaker(VantorTableCellView::maker(DeviceRowServices{
        .interface = *m_interfaceServices,
        .sceneArtwork = m_sceneArtwork.get(),
        .openDeviceSettings = [this](LightDevice& light, DeviceSettingsTab tab, bool startFirmwareUpdate) {
            openDeviceSettings(light, tab, startFirmwareUpdate);
        }}));
    connect(m_statusItemCoordinator.get(), &StatusItemCoordinator::quitRequested, this, &AppDelegate::quit);
    m_statusItemCoordinator->setSetupWindowFactory([this] { return makeSetupWindow(); });
    m_statusItemTray =
        std::make_unique<StatusItemTray>(QDBusConnection::sessionBus(), m_makeStatusItem,
                                         // A tray may still appear once the coordinator has gone at the program's end.
                                         [this](std::unique_ptr<StatusItem> item) {
                                             if (m_statusItemCoordinator) {
                                                 m_statusItemCoordinator->setStatusItem(std::move(item));
                                             }
                                         });
}

void AppDelegate::openDeviceSettings(LightDevice& light, std::optional<DeviceSettingsTab> tab, bool startFirmwareUpdate)
{
    const LightSettingsServices services{
        .interface = *m_interfaceServices,
        .input = *m_handledInput,
        .firmwareUpdates = *m_firmwareUpdates,
        .makeTabContent = [this, colors = ColorSelectionViewController::colorsTabMaker()](
                              const LightSettingsServices& settings,
                              DeviceSettingsTab content) -> std::unique_ptr<DeviceSettingsViewController> {
            if (content != DeviceSettingsTab::Scenes) {
                return colors(settings, content);
            }
            // No clipboard of its own: the editor copies and pastes through the desktop's.
            return std::make_unique<SceneListViewController>(
                SceneEditorServices{.interface = settings.interface,
                                    .library = m_sceneServices->library(),
                                    .artwork = m_sceneArtwork.get(),
                                    .aiConnector = &m_sceneServices->aiSceneConnector()});
        },
        .quitAction = m_statusItemCoordinator ? m_statusItemCoordinator->applicationMenu().quitAction() : nullptr,
        // The window may be the program's only one (opened from a notification without a tray). Before the status
        // item is made, or once it is gone, nothing tells whether the program could still be reached: Escape closes
        // nothing.
        .escapeCloses =
            [this](const QWidget& window) {
                return m_statusItemCoordinator && m_statusItemCoordinator->escapeLeavesAWayIn(window);
            }};
    // A notification may ask before the status item is made: there is no popover to close then.
    LightSettingsWindowController::openDeviceSettings(
        services, light, m_statusItemCoordinator ? m_statusItemCoordinator->mainPopoverController() : nullptr, tab,
        startFirmwareUpdate);
}

std::unique_ptr<BluetoothSetupWindowController> AppDelegate::makeSetupWindow()
{
    std::function<void()> openBluetoothSettings;
    if (const std::optional<DesktopBluetoothSettings::Command> command = DesktopBluetoothSettings::forThisSession()) {
        openBluetoothSettings = [command = *command] { DesktopBluetoothSettings::open(command); };
    }
    return std::make_unique<BluetoothSetupWindowController>(SetupWindowServices{
        .interface = *m_interfaceServices,
        .dataFolder = CertificateManager::defaultDataFolder(),
        .makeRadio = [] { return std::unique_ptr<BluetoothRadio>(std::make_unique<QtBluetoothRadio>()); },
        .systemBus = QDBusConnection::systemBus(),
        .openBluetoothSettings = std::move(openBluetoothSettings),
        .revealHiddenAccessories = [this] { m_deviceManager->unhideAll(); },
    });
}

std::unique_ptr<PreferencesWindow> AppDelegate::makePreferencesWindow()
{
    PreferencesServices services{
        .interface = *m_interfaceServices,
        .launchAtLogin = m_launchAtLogin.get(),
        .updater = m_updater.get(),
        .info = ProgramUpdates::programInfo(),
        .checkForUpdates = [this] { m_statusItemCoordinator->applicationMenu().checkForUpdates(); }};
    return std::make_unique<PreferencesWindow>(std::move(services));
}

bool AppDelegate::wasLaunchedAsLoginItem(const QStringList& arguments)
{
    return arguments.mid(1).contains(LaunchAtLogin::loginItemArgument());
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    logHandler(QStringLiteral("applicationShouldHandleReopen(_:hasVisibleWindows:) %1").arg(yesNo(hasVisibleWindows)));
    if (m_statusItemCoordinator) {
        m_statusItemCoordinator->applicationShouldHandleReopen(hasVisibleWindows);
    }
    return true;
}

void AppDelegate::quit()
{
    // The coordinator asks the windows once it runs: a window it opened that closes for the quit opens nothing.
    const bool closed =
        m_statusItemCoordinator ? m_statusItemCoordinator->closeWindowsToQuit() : VisibleWindows::closeAll();
    if (!closed) {
        LD_LOG(Info, UserInterface, QStringLiteral("not quitting: a window stays open"));
        return;
    }
    applicationShouldTerminate();
}

void AppDelegate::applicationShouldTerminate()
{
    m_termination->request();
}

void AppDelegate::deviceSettingsChanged(const NotificationCenter::Notification& notification)
{
    // The light knows whether it is one of the models with a remote; the others leave the record alone.
    if (auto* light = notification.userInfo.value(DeviceNotifications::deviceKey).value<LightDevice*>()) {
        light->logLastMeasuredLuxValue();
    }
}

bool AppDelegate::shouldLinkAccessoryControls(DeviceManager&)
{
    return Preferences(m_services.userDefaults).boolValue(DefaultsKey::linkAccessoryControls) !=
           OptionModifier::isHeld(m_handledInput->modifiers());
}

bool AppDelegate::canPollDevices(DeviceManager&)
{
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    m_tracking.stopTrackingForApplicationShouldTerminate();
    logHandler(QStringLiteral("applicationWillTerminate(_:)"));
    m_statusItemCoordinator.reset();
    if (m_backgroundServices) {
        m_backgroundServices->stopAllServices();
    }
    close_log_file();
    Logger::flush(logFlushTimeout);
}

void AppDelegate::registerDefaultPreferences(UserDefaults& store, const QString& resourcePath)
{
    const std::optional<QVariantMap> defaults = PropertyList::readDictionary(resourcePath);
    if (!defaults) {
        qFatal("could not load default preferences");
    }
    store.registerDefaults(*defaults);
}

QString AppDelegate::defaultsResourcePath()
{
    // The resource lives in this static library: nothing else would keep it in the program.
    static const bool registered = [] {
        Q_INIT_RESOURCE(Defaults);
        return true;
    }();
    Q_UNUSED(registered);
    return QStringLiteral(":/Defaults.plist");
}
