#pragma once

#include "foundation/logging/Logger.h"

#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

class BreadcrumbBuffer;
class CrashReportClient;

// Turns log records into breadcrumbs of the crash-report client, and records of level error and critical into events
// of their own. Records logged before the client is enabled wait in the breadcrumb buffer and reach the client with
// the first record logged after it is enabled. A value: copies share the client and the buffer, which outlive them.
class SentryLogHandler final {
public:
    // The seven levels of the logging facade, least severe first.
    enum class Level { trace, debug, info, notice, warning, error, critical };
    using Metadata = QMap<QString, QString>;

    SentryLogHandler(QString label, CrashReportClient& client, BreadcrumbBuffer& buffer);

    const QString& label() const { return m_label; }
    // The handler's own metadata; it is never part of a breadcrumb.
    const Metadata& metadata() const { return m_metadata; }
    void setMetadata(Metadata metadata) { m_metadata = std::move(metadata); }
    std::optional<QString> metadataValue(const QString& key) const;
    // Setting none removes the key.
    void setMetadataValue(const QString& key, const std::optional<QString>& value);
    // The least level that reaches log().
    Level logLevel() const { return m_logLevel; }
    void setLogLevel(Level level) { m_logLevel = level; }

    // One record, logged at `time`. Records below logLevel() are the caller's to skip, as the facade does.
    void log(Level level, const QString& message, const std::optional<Metadata>& metadata,
             std::chrono::system_clock::time_point time) const;

    // Feeds every line of the application's log at or above logLevel() to a copy of this handler, with the line's
    // category as the record's metadata ("category"). Returns the handle for Logger::removeObserver(). The client
    // must then not log on the calling thread from addBreadcrumb() or captureEvent(): the line is still being logged.
    int installInLogger() const;

    // The facade level of a line of the application's log: its default level is the facade's notice, its fault
    // level the facade's critical.
    static Level levelOf(LogLevel level);

private:
    QString m_label;
    CrashReportClient* m_client;
    BreadcrumbBuffer* m_buffer;
    Metadata m_metadata;
    Level m_logLevel = Level::info;
};
