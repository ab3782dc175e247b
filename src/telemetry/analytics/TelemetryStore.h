#pragma once

#include "telemetry/analytics/SessionStateKey.h"
#include "telemetry/analytics/SqliteDatabase.h"
#include "telemetry/analytics/StoredEvent.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/core/TrackingError.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The analytics client's persistent store: the queue of events waiting for delivery and the session state, in one
// SQLite database ("TelemetryStore.sqlite", write-ahead log) in the package's analytics folder. Every change is one
// transaction, so a process killed at any moment leaves the last committed state; prepareForProcessExit() moves the
// log into the database file and makes the files durable. A file that cannot be opened (or holds another schema) gives
// a store in memory, which lasts as long as the process.
//
// The queue is bounded: an add beyond maxEvents drops the oldest events in the same transaction. Events are read
// oldest first (by their time, then by order of adding); a record that no longer decodes (its properties, or an insert
// id stored as anything but text) is removed by its row when it is read, so it can never hold up delivery. One thread
// at a time (the telemetry worker).
class TelemetryStore final {
public:
    template <typename T> using Result = std::variant<T, TrackingError>;

    static constexpr qint64 defaultMaxEvents = 1000;
    static constexpr const char* fileName = "TelemetryStore.sqlite";

    // $XDG_DATA_HOME/Lumidock/<package>/VelbrinTelemetry, made private (0700) when asked to create it. Characters of
    // the package outside [A-Za-z0-9._-] are percent-encoded, so no package names another folder.
    static QString storageDirectory(const QString& package, bool createIfNeeded);

    // Over the file at the path; an empty path keeps everything in memory.
    TelemetryStore(const QString& filePath, qint64 maxEvents);
    ~TelemetryStore();
    TelemetryStore(const TelemetryStore&) = delete;
    TelemetryStore& operator=(const TelemetryStore&) = delete;

    // The store file; empty when the store lives in memory.
    const QString& persistentStorePath() const { return m_persistentStorePath; }

    // An event of an insert id already stored replaces it.
    std::optional<TrackingError> addEvent(const StoredEvent& event);
    // All in one transaction, in list order, trimmed once: either every event is stored or none is.
    std::optional<TrackingError> addEvents(const std::vector<StoredEvent>& events);
    // The oldest events, at most `count`, oldest first; nothing is removed except records that do not decode.
    Result<std::vector<StoredEvent>> peekEvents(qint64 count);
    // As peekEvents, and what it read is removed; when the removal fails, the error is the result.
    Result<std::vector<StoredEvent>> takeEvents(qint64 count);
    // Every event, oldest first.
    Result<std::vector<StoredEvent>> allEvents();
    // Ids that are not stored are ignored.
    std::optional<TrackingError> removeEvents(const QStringList& insertIds);
    std::optional<TrackingError> clearEvents();
    // 0 when counting fails.
    qint64 eventCount();
    // True when counting fails.
    bool isEmpty();

    Result<std::optional<QString>> getSessionState(SessionStateKey key);
    std::optional<TrackingError> setSessionState(SessionStateKey key, const QString& value);
    std::optional<TrackingError> removeSessionState(SessionStateKey key);

    // Checkpoints the log into the database and forces the file and its companions to disk. Never fails (logged).
    void prepareForProcessExit();

    // Times of the session state: ISO 8601 in UTC with milliseconds (2025-01-31T08:15:42.250Z).
    static QString formatDate(PropertyValue::Date time);
    static std::optional<PropertyValue::Date> parseDate(const QString& text);

private:
    bool openFile(const QString& filePath, QString* reason);
    TrackingError failure(const SqliteDatabase::Failure& failure) const;
    TrackingError lastFailure() const;
    std::optional<SqliteDatabase::Failure> run(const char* sql,
                                               const std::function<void(SqliteDatabase::Statement&)>& bind);
    // The oldest `count` records that decode, with their rows; those that do not are deleted and logged
    // (`removedSome`).
    std::optional<TrackingError> fetchOldest(qint64 count, std::vector<StoredEvent>& events,
                                             std::vector<qint64>& rowIds, bool& removedSome);
    // As fetchOldest, until no unreadable record is left among the oldest `count`.
    std::optional<TrackingError> readOldest(qint64 count, std::vector<StoredEvent>& events,
                                            std::vector<qint64>& rowIds);
    // Deletes records by their rows, which every record has whatever another program stored in its columns.
    std::optional<TrackingError> removeRows(const std::vector<qint64>& rowIds);
    // Runs the delete statement once for each of `count` bindings, all in one transaction.
    std::optional<TrackingError> removeEach(const char* sql, qsizetype count,
                                            const std::function<void(SqliteDatabase::Statement&, qsizetype)>& bind);
    void synchronizeFile(const QString& path) const;

    const TelemetryLogger m_logger{"TelemetryStore"};
    const qint64 m_maxEvents;
    QString m_persistentStorePath;
    std::unique_ptr<SqliteDatabase> m_database;
};
