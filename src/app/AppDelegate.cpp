#include "app/AppDelegate.h"

#include "app/TerminationSignals.h"
#include "app/TrackingManager.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/DeviceServices.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/config/Configuration.h"
#include "foundation/config/Preferences.h"
#include "foundation/config/PropertyList.h"
#include "foundation/logging/Logger.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"
#include "telemetry/crash/CrashReporter.h"
#include "telemetry/crash/SentryTracker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

namespace {

// Long enough for a slow disk, short enough that a stuck one cannot hold the session's shutdown.
constexpr auto logFlushTimeout = std::chrono::seconds(3);

} // namespace

QString AppDelegate::identifier()
{
    return QStringLiteral("com.trandel.Lumidock");
}

AppDelegate::AppDelegate(QObject* parent) : QObject(parent), m_terminationSignals(new TerminationSignals(this))
{
    Logger::setSubsystem(identifier());
    // The new run writes to a fresh current log file.
    rotate_logs();
    connect(m_terminationSignals, &TerminationSignals::received, this, [] { QCoreApplication::quit(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    public_os_log(LogCategory::UserInterface, LogLevel::Default,
                  QStringLiteral("Starting up %1 v%2").arg(identifier(), QCoreApplication::applicationVersion()));

    // The configuration file may hold the telemetry secrets: its folder is the user's alone.
    const QString configurationFile = Configuration::filePath();
    const QFileInfo folder(QFileInfo(configurationFile).path());
    if (!folder.exists()) {
        QDir().mkpath(folder.path());
        QFile::setPermissions(folder.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    UserDefaults::setStandard(std::make_unique<UserDefaults>(configurationFile));
    registerDefaultPreferences(UserDefaults::standard());
    m_clock = std::make_unique<SystemClock>();
    startTracking();
    startServices();
}

void AppDelegate::startTracking()
{
    m_trackingManager = std::make_unique<TrackingManager>(*m_clock, TrackingManager::defaultDataFolder(),
                                                          CrashReporter::defaultRecordsFolder().value_or(QString()));
    Preferences(UserDefaults::standard()).observe(DefaultsKey::sentryTrackingDisabled, this, [this] {
        applyErrorTrackingSetting();
    });
    applyErrorTrackingSetting();
}

void AppDelegate::applyErrorTrackingSetting()
{
    if (Preferences(UserDefaults::standard()).boolValue(DefaultsKey::sentryTrackingDisabled)) {
        m_trackingManager->switchOffErrorTracking();
    } else {
        m_trackingManager->startErrorTracking();
    }
}

void AppDelegate::startServices()
{
    // The pingers keep their ICMP clients; each light reads the version of its class's shipped image.
    m_deviceServices = std::make_unique<DeviceServices>(DeviceServices{*m_clock,
                                                                       NotificationCenter::defaultCenter(),
                                                                       Preferences(UserDefaults::standard()),
                                                                       {},
                                                                       FirmwareUpdater::shippedVersionReader()});
    m_deviceManager = std::make_unique<DeviceManager>(*m_deviceServices);
    m_deviceManager->setDelegate(this);
    m_deviceManager->start();
}

void AppDelegate::stopServices()
{
    if (m_deviceManager) {
        m_deviceManager->stop();
    }
}

bool AppDelegate::shouldLinkAccessoryControls(DeviceManager&)
{
    const bool optionHeld = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    return Preferences(UserDefaults::standard()).boolValue(DefaultsKey::linkAccessoryControls) != optionHeld;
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
    if (m_trackingManager) {
        m_trackingManager->sentryTracker().stop();
    }
    public_os_log(LogCategory::UserInterface, LogLevel::Debug, QStringLiteral("applicationWillTerminate(_:)"));
    stopServices();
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
