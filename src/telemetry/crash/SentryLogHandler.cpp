/*
 * Feeds log records to the crash-report client. Each record becomes a breadcrumb, which goes to
 * the client when it is enabled and into the buffer otherwise; errors and critical records are
 * also captured as events while the client is enabled. installInTelemetryLog() connects this to
 * TelemetryLogger: its callback maps the level, drops records below the handler's threshold,
 * shortens the home folder and then calls log().
 */
#include "telemetry/crash/SentryLogHandler.h"

#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/crash/BreadcrumbBuffer.h"
#include "telemetry/crash/CrashReportClient.h"
#include "telemetry/crash/SentryEvent.h"

namespace {

// Seven levels fold into five: trace counts as debug, notice as info, and critical becomes fatal.
ErrorLevel breadcrumbLevel(SentryLogHandler::Level level)
{
    switch (level) {
    case SentryLogHandler::Level::trace:
    case SentryLogHandler::Level::debug:
        return ErrorLevel::debug;
    case SentryLogHandler::Level::info:
    case SentryLogHandler::Level::notice:
        return ErrorLevel::info;
    case SentryLogHandler::Level::warning:
        return ErrorLevel::warning;
    case SentryLogHandler::Level::error:
        return ErrorLevel::error;
    case SentryLogHandler::Level::critical:
        return ErrorLevel::fatal;
    }
    return ErrorLevel::info;
}

// The telemetry log's levels are the facade's own, without notice and critical.
SentryLogHandler::Level levelOf(TelemetryLogger::Level level)
{
    switch (level) {
    case TelemetryLogger::Level::trace:
        return SentryLogHandler::Level::trace;
    case TelemetryLogger::Level::debug:
        return SentryLogHandler::Level::debug;
    case TelemetryLogger::Level::info:
        return SentryLogHandler::Level::info;
    case TelemetryLogger::Level::warning:
        return SentryLogHandler::Level::warning;
    case TelemetryLogger::Level::error:
        return SentryLogHandler::Level::error;
    }
    return SentryLogHandler::Level::info;
}

} // namespace

SentryLogHandler::SentryLogHandler(QString label, CrashReportClient& client, BreadcrumbBuffer& buffer)
    : m_label(std::move(label)), m_client(&client), m_buffer(&buffer)
{
}

std::optional<QString> SentryLogHandler::metadataValue(const QString& key) const
{
    const auto found = m_metadata.constFind(key);
    if (found == m_metadata.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// An existing value is replaced, and removing an absent key does nothing.
void SentryLogHandler::setMetadataValue(const QString& key, const std::optional<QString>& value)
{
    if (value) {
        m_metadata.insert(key, *value);
    } else {
        m_metadata.remove(key);
    }
}

void SentryLogHandler::log(Level level, const QString& message, const std::optional<Metadata>& metadata,
                           std::chrono::system_clock::time_point time) const
{
    // The label serves as the category. The data is the metadata passed with this record, not the
    // handler's own m_metadata.
    Breadcrumb breadcrumb{message, m_label, breadcrumbLevel(level), time, metadata.value_or(Metadata{})};
    if (m_client->isEnabled()) {
        // Flushed before the new breadcrumb is added, so that the older records come first in the
        // client's list.
        m_buffer->flush(*m_client);
        m_client->addBreadcrumb(breadcrumb);
    } else {
        m_buffer->add(std::move(breadcrumb));
    }
    // Asked again: the client may have started meanwhile, and an error before the start stays a breadcrumb only.
    if ((level == Level::error || level == Level::critical) && m_client->isEnabled()) {
        // The record's breadcrumb is handed over before this event. Its metadata stays with the
        // breadcrumb; the event takes just the time, level, message and label.
        SentryEvent event;
        event.timestamp = time;
        event.level = level == Level::critical ? ErrorLevel::fatal : ErrorLevel::error;
        event.message = message;
        event.logger = m_label;
        m_client->captureEvent(event);
    }
}

int SentryLogHandler::installInTelemetryLog(CrashReportClient& client, BreadcrumbBuffer& buffer,
                                            const QString& homeFolder)
{
    // The callback holds references to the client and the buffer, so both must live until the
    // handler is removed; the home folder is copied.
    return TelemetryLogger::addHandler(
        [&client, &buffer, homeFolder](const QString& label, TelemetryLogger::Level level, const QString& message) {
            // Built anew for each record, so it has the default threshold, info, and no metadata
            // of its own.
            const SentryLogHandler handler(label, client, buffer);
            const Level facadeLevel = levelOf(level);
            if (facadeLevel < handler.logLevel()) {
                return;
            }
            QString text = message;
            // Replacing an empty text would insert "~" around every character, hence the check.
            // With the home folder "/home/u", "/home/u/app.log" becomes "~/app.log".
            if (!homeFolder.isEmpty()) {
                text.replace(homeFolder, QStringLiteral("~"));
            }
            handler.log(facadeLevel, text, std::nullopt, std::chrono::system_clock::now());
        });
}
