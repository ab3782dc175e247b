#include "telemetry/crash/CrashReporter.h"

#include "foundation/logging/LogFiles.h"
#include "telemetry/core/DeviceContext.h"
#include "telemetry/crash/CrashHandler.h"
#include "telemetry/crash/HangWatchdog.h"
#include "telemetry/crash/PendingCrashReports.h"

CrashReporter::CrashReporter(Clock& clock, QString release, QString recordsFolder)
    : m_client(clock, std::move(release)), m_recordsFolder(std::move(recordsFolder)),
      m_watchdog(std::make_unique<HangWatchdog>(
          clock, [this](std::chrono::milliseconds duration) { m_client.captureEvent(appHangEvent(duration)); }))
{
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

void CrashReporter::captureCrashesAndHangs()
{
    describeMachine(DeviceContext::current());
    m_watchdog->start();
    if (!m_recordsFolder.isEmpty() && CrashHandler::install(m_recordsFolder)) {
        PendingCrashReports::send(m_recordsFolder, m_client);
    }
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

void CrashReporter::switchOff()
{
    m_client.close();
    m_watchdog->stop();
    CrashHandler::uninstall();
    if (!m_recordsFolder.isEmpty()) {
        PendingCrashReports::discard(m_recordsFolder);
    }
}
