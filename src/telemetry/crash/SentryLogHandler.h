#pragma once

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

    // Installs handlers in the telemetry modules' own log (TelemetryLogger): each of its records at or above info
    // reaches a handler labelled with the record's logger label. Nothing else the program logs reaches the client:
    // the program's lines name lights, networks and files of the user. The user's home folder in a record becomes
    // "~", since a path under it names the user. Returns the token for TelemetryLogger::removeHandler(). The client
    // must not log through TelemetryLogger from addBreadcrumb() or captureEvent().
    static int installInTelemetryLog(CrashReportClient& client, BreadcrumbBuffer& buffer, const QString& homeFolder);

private:
    QString m_label;
    CrashReportClient* m_client;
    BreadcrumbBuffer* m_buffer;
    Metadata m_metadata;
    Level m_logLevel = Level::info;
};
