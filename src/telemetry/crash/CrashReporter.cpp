/*
 * Ties the crash-report client to the crash handler and the hang watchdog. captureCrashesAndHangs
 * sets them going; from then on hangs reach the client through the callback given to the watchdog,
 * and crashes reach it as records sent by a later run. switchOff undoes this in an order that
 * matters, closing the client first and removing the records last.
 */
#include "telemetry/crash/CrashReporter.h"

#include "foundation/logging/LogFiles.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "telemetry/core/DeviceContext.h"
#include "telemetry/crash/CrashHandler.h"
#include "telemetry/crash/HangWatchdog.h"
#include "telemetry/crash/PendingCrashReports.h"

// m_client copies the release before m_release takes the string by move, so m_client must stay
// declared ahead of m_release.
CrashReporter::CrashReporter(Clock& clock, QString release, QString recordsFolder)
    : m_client(clock, release), m_release(std::move(release)), m_recordsFolder(std::move(recordsFolder)),
      m_watchdog(std::make_unique<HangWatchdog>(
          clock, [this](std::chrono::milliseconds duration) { m_client.captureEvent(appHangEvent(duration)); })),
      m_moduleCheck(clock.createTimer(Timer::Mode::repeating))
{
    QObject::connect(m_moduleCheck.get(), &Timer::timeout, m_moduleCheck.get(), [] { CrashHandler::refreshModules(); });
}

CrashReporter::~CrashReporter()
{
    // The watchdog reports into the client: it stops first.
    m_watchdog.reset();
}

std::optional<QString> CrashReporter::defaultRecordsFolder()
{
    const std::optional<QString> state = LogFiles::directory([](const QString&) {});
    if (!state) {
        return std::nullopt;
    }
    return *state + QStringLiteral("/crashes");
}

SentryEvent CrashReporter::appHangEvent(std::chrono::milliseconds duration)
{
    // Event id, time and release are not set here; SentryClient::withScope fills them in. As an
    // error rather than a fatal event, a hang is subject to the sample rate.
    SentryEvent event;
    event.level = ErrorLevel::error;
    SentryException exception;
    exception.type = QStringLiteral("App Hanging");
    exception.value = QStringLiteral("App hanging for at least %1 ms.").arg(duration.count());
    exception.mechanism = QStringLiteral("AppHang");
    exception.handled = true;
    event.exception = exception;
    return event;
}

// The client must have been started: one that is not enabled answers each waiting record with
// discarded, and PendingCrashReports::send then deletes it. The machine is described first because
// an event takes its contexts when it is captured.
void CrashReporter::captureCrashesAndHangs()
{
    describeMachine(DeviceContext::current());
    m_watchdog->start();
    if (!m_recordsFolder.isEmpty() && CrashHandler::install(m_recordsFolder, m_release)) {
        m_moduleCheck->start(moduleCheckInterval);
        PendingCrashReports::send(m_recordsFolder, m_client);
    }
}

void CrashReporter::recordUser(const std::optional<QString>& id)
{
    CrashHandler::setUser(id);
}

void CrashReporter::describeMachine(const DeviceContext& device)
{
    m_client.setContext(QStringLiteral("os"), {{QStringLiteral("name"), device.osName},
                                               {QStringLiteral("version"), device.osVersion},
                                               {QStringLiteral("kernel_version"), device.osBuild}});
    m_client.setContext(QStringLiteral("device"), {{QStringLiteral("model"), device.mainboardModel},
                                                   {QStringLiteral("manufacturer"), device.manufacturer},
                                                   {QStringLiteral("arch"), device.cpuArchitecture},
                                                   {QStringLiteral("processor_count"), device.cpuCoreCount},
                                                   {QStringLiteral("memory_size"), device.ramCapacity * 1024 * 1024}});
}

// Closing first makes the client refuse a hang reported while the watchdog is still stopping.
// Records go after the handler is uninstalled, so that one written meanwhile is removed too.
void CrashReporter::switchOff()
{
    m_client.close();
    m_watchdog->stop();
    m_moduleCheck->stop();
    CrashHandler::uninstall();
    if (!m_recordsFolder.isEmpty()) {
        PendingCrashReports::discard(m_recordsFolder);
    }
}
