/*
 * Keeps analytics events and session state in a SQLite database, or in memory when no file is
 * given or the file is refused. Events go in through addEvents(), which also trims the oldest
 * beyond the limit, and come out oldest first through readOldest(), which deletes records it
 * cannot decode. A sender can peek, deliver and then remove by insert id, or take events in one
 * call. Event changes of several steps run in one transaction each. Before the process ends,
 * prepareForProcessExit() pushes the committed data to disk.
 */
#include "telemetry/analytics/TelemetryStore.h"

#include "telemetry/core/PropertyValueCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Schema version 1.0.0, kept in the database's user version.
constexpr int schemaVersion = 100;

// Runs at each opening, so its tables and index are created only if absent. The UNIQUE columns
// carry logic: insert_id makes INSERT OR REPLACE replace an event, and key is the conflict target
// of setSessionState(). The number in the last statement must stay equal to schemaVersion, or
// openFile() refuses the file at the next start.
constexpr const char* schema = "CREATE TABLE IF NOT EXISTS stored_events ("
                               " insert_id TEXT NOT NULL UNIQUE, event_name TEXT NOT NULL,"
                               " properties BLOB NOT NULL, timestamp REAL NOT NULL);"
                               "CREATE INDEX IF NOT EXISTS stored_events_by_time ON stored_events (timestamp);"
                               "CREATE TABLE IF NOT EXISTS session_state ("
                               " key TEXT NOT NULL UNIQUE, value TEXT NOT NULL);"
                               "PRAGMA user_version = 100;";

constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Turns any name into a single path component: "a/b" becomes "a%2Fb", so a separator in the name
// cannot lead to another folder.
QString safeFolderName(const QString& name)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name, "._-"));
    // "." and ".." name folders that exist already.
    if (encoded.isEmpty() || encoded == QLatin1String(".") || encoded == QLatin1String("..")) {
        // The empty name becomes "_", "." becomes "%2E_" and ".." becomes "%2E%2E_".
        return QString(encoded).replace(QLatin1Char('.'), QLatin1String("%2E")) + QLatin1Char('_');
    }
    return encoded;
}

QByteArray encodedProperties(const PropertyMap& properties)
{
    return JsonCoding::dump(PropertyValueCoding::encodeMap(properties));
}

// Fails for bytes that are no JSON as well as for JSON that is no property map; the reason comes
// from the step that failed.
std::optional<PropertyMap> decodedProperties(const QByteArray& bytes, QString* reason)
{
    const std::optional<Json> coded = JsonCoding::parse(bytes, reason);
    return coded ? PropertyValueCoding::decodeMap(*coded, reason) : std::nullopt;
}

} // namespace

QString TelemetryStore::storageDirectory(const QString& package, bool createIfNeeded)
{
    // The path is returned even when the folder could not be created; the failure then shows when
    // the database is opened there.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(dataHome).filePath(QStringLiteral("Lumidock/") + safeFolderName(package) +
                                                   QStringLiteral("/VelbrinTelemetry"));
    if (createIfNeeded && QDir().mkpath(folder)) {
        // mkpath() also succeeds for a folder that exists, so the permissions are set again at
        // each such call. They apply to the innermost folder, not to its parents.
        QFile::setPermissions(folder, privateFolder);
    }
    return folder;
}

// A refused file does not stop the program: the store goes on in memory, and its events are lost
// when it is destroyed. m_persistentStorePath is set only after the file was opened, so an empty
// path means in-memory storage to prepareForProcessExit().
TelemetryStore::TelemetryStore(const QString& filePath, qint64 maxEvents) : m_maxEvents(maxEvents)
{
    QString reason;
    if (filePath.isEmpty()) {
        m_logger.log(TelemetryLogger::Level::debug,
                     QStringLiteral("TelemetryStore initialized with in-memory storage (test mode)"));
    } else if (openFile(filePath, &reason)) {
        m_persistentStorePath = filePath;
        m_logger.log(TelemetryLogger::Level::info,
                     QStringLiteral("TelemetryStore initialized with persistent storage at: ") + filePath);
    } else {
        m_logger.log(TelemetryLogger::Level::error, QStringLiteral("Failed to create persistent TelemetryStore: ") +
                                                        reason +
                                                        QStringLiteral(". Falling back to in-memory storage."));
    }
    // Reached without a database for an empty path and after a refused file. The other methods use
    // m_database without a check, so the program ends here if there is none.
    if (!m_database) {
        SqliteDatabase::Failure failure;
        m_database = SqliteDatabase::open({}, &failure);
        if (!m_database || m_database->execute(schema)) {
            qFatal("TelemetryStore: no in-memory database: %s", qPrintable(failure.message));
        }
    }
}

TelemetryStore::~TelemetryStore() = default;

// Builds the connection in a local variable and hands it to m_database only when every step has
// succeeded; on refusal it closes by itself and the constructor falls back. The reason is written
// without a check, so it must not be null.
bool TelemetryStore::openFile(const QString& filePath, QString* reason)
{
    SqliteDatabase::Failure failure;
    std::unique_ptr<SqliteDatabase> database = SqliteDatabase::open(filePath, &failure);
    const auto refuse = [&](const QString& text) {
        *reason = text;
        return false;
    };
    if (!database) {
        return refuse(failure.message);
    }
    std::optional<SqliteDatabase::Statement> version = database->prepare("PRAGMA user_version");
    if (!version || !version->step().value_or(false)) {
        return refuse(database->lastFailure().message);
    }
    const qint64 found = version->integer(0);
    // Destroys the statement, which still stands on its row; SQLite does not switch to WAL while a
    // read is open on the connection.
    version.reset();
    // A new database reports 0 and is accepted. The check precedes the statements that write, so a
    // file of another version, say 200, is refused without its tables being touched.
    if (found != 0 && found != schemaVersion) {
        return refuse(QStringLiteral("the file holds schema version %1, not %2").arg(found).arg(schemaVersion));
    }
    // WAL with NORMAL synchronisation: a commit survives the process being killed; the exit step makes it durable.
    if (database->execute("PRAGMA journal_mode = WAL") || database->execute("PRAGMA synchronous = NORMAL") ||
        database->execute(schema)) {
        return refuse(database->lastFailure().message);
    }
    // Owner read and write only; unlike the folder, a file needs no execute permission.
    QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
    m_database = std::move(database);
    return true;
}

TrackingError TelemetryStore::failure(const SqliteDatabase::Failure& failure) const
{
    return TrackingError::persistenceFailed(
        {QStringLiteral("SQLiteError"), failure.message, QStringLiteral("SQLite"), failure.code});
}

TrackingError TelemetryStore::lastFailure() const
{
    return failure(m_database->lastFailure());
}

// Prepares, binds and steps once, which is enough for statements that return no rows. It opens no
// transaction: within one, such as in addEvents(), it takes part in it; elsewhere the statement
// commits by itself.
std::optional<SqliteDatabase::Failure> TelemetryStore::run(const char* sql,
                                                           const std::function<void(SqliteDatabase::Statement&)>& bind)
{
    std::optional<SqliteDatabase::Statement> statement = m_database->prepare(sql);
    if (!statement) {
        return m_database->lastFailure();
    }
    bind(*statement);
    // Tests whether step() gave a result at all, not whether the result is true: a finished
    // statement gives false, which is success.
    if (!statement->step()) {
        return m_database->lastFailure();
    }
    return std::nullopt;
}

std::optional<TrackingError> TelemetryStore::addEvent(const StoredEvent& event)
{
    return addEvents({event});
}

// Inserts all events and trims in one transaction, so a failure at any point leaves the store as
// it was. Of two events with the same insert id the later one stays.
std::optional<TrackingError> TelemetryStore::addEvents(const std::vector<StoredEvent>& events)
{
    qint64 trimmed = 0;
    const std::optional<SqliteDatabase::Failure> outcome = m_database->transaction([&]() {
        std::optional<SqliteDatabase::Failure> failed;
        for (const StoredEvent& event : events) {
            failed = run("INSERT OR REPLACE INTO stored_events (insert_id, event_name, properties, timestamp)"
                         " VALUES (?, ?, ?, ?)",
                         [&](SqliteDatabase::Statement& insert) {
                             insert.bind(1, event.insertId)
                                 .bind(2, event.eventName)
                                 .bind(3, encodedProperties(event.properties))
                                 .bind(4, event.timestamp.time_since_epoch().count());
                         });
            if (failed) {
                return failed;
            }
        }
        // Counts within the transaction, so the new rows are included. With a limit of 1000, 998
        // stored events and 5 new ones, the count is 1003 and 3 are trimmed.
        trimmed = std::max<qint64>(0, eventCount() - m_maxEvents);
        if (trimmed == 0) {
            return failed;
        }
        // Oldest goes by the event's own time, then by row. A newly added event with an early
        // timestamp can therefore be among those deleted.
        return run("DELETE FROM stored_events WHERE rowid IN"
                   " (SELECT rowid FROM stored_events ORDER BY timestamp, rowid LIMIT ?)",
                   [&](SqliteDatabase::Statement& trim) { trim.bind(1, trimmed); });
    });
    if (outcome) {
        return failure(*outcome);
    }
    // Logged after the commit, so the message never reports a trim that was rolled back.
    if (trimmed > 0) {
        m_logger.log(TelemetryLogger::Level::debug,
                     QStringLiteral("Trimmed %1 old events to maintain max size of %2").arg(trimmed).arg(m_maxEvents));
    }
    return std::nullopt;
}

// Reads one round of at most `count` rows and appends the readable ones to both lists, where equal
// positions belong to the same event. Undecodable rows are deleted at the end and reported through
// removedSome, as the round may then have returned too few.
std::optional<TrackingError> TelemetryStore::fetchOldest(qint64 count, std::vector<StoredEvent>& events,
                                                         std::vector<qint64>& rowIds, bool& removedSome)
{
    // The row breaks ties between equal timestamps, which gives the same order as the trim in
    // addEvents(). The column numbers used below, 0 to 5, follow this list.
    std::optional<SqliteDatabase::Statement> select =
        m_database->prepare("SELECT rowid, insert_id, event_name, properties, timestamp, typeof(insert_id)"
                            " FROM stored_events ORDER BY timestamp, rowid LIMIT ?");
    if (!select) {
        return lastFailure();
    }
    select->bind(1, count);
    std::vector<qint64> unreadable;
    for (;;) {
        const std::optional<bool> row = select->step();
        if (!row) {
            return lastFailure();
        }
        if (!*row) {
            break;
        }
        const qint64 rowId = select->integer(0);
        const QString insertId = select->text(1);
        QString reason;
        std::optional<PropertyMap> properties;
        // An id stored as anything but text (another program wrote the row) matches no id the sender names back, so
        // the event could never leave the store once delivered.
        if (select->text(5) != QLatin1String("text")) {
            reason = QStringLiteral("its insert id is stored as %1").arg(select->text(5));
        } else if (properties = decodedProperties(select->bytes(3), &reason); !properties) {
            reason = QStringLiteral("its properties do not decode: ") + reason;
        }
        if (!properties) {
            m_logger.log(TelemetryLogger::Level::error,
                         QStringLiteral("Removing stored event %1, %2").arg(insertId, reason));
            // Collected by row and not by insert id, because an id stored as a blob equals no text
            // in SQLite and a delete by id would miss it.
            unreadable.push_back(rowId);
            continue;
        }
        events.push_back({select->text(2), std::move(*properties),
                          PropertyValue::Date(std::chrono::duration<double>(select->number(4))), insertId});
        rowIds.push_back(rowId);
    }
    // Destroys the finished select before removeRows() starts its write transaction.
    select.reset();
    removedSome = !unreadable.empty();
    // If the removal fails, its error is returned and readOldest() stops, instead of meeting the
    // same rows again without end.
    return removedSome ? removeRows(unreadable) : std::nullopt;
}

std::optional<TrackingError> TelemetryStore::readOldest(qint64 count, std::vector<StoredEvent>& events,
                                                        std::vector<qint64>& rowIds)
{
    // Removing unreadable records makes room for readable ones behind them: read again until a read finds none. Each
    // round removes what it found unreadable by its row, so the rounds end.
    for (;;) {
        // Each round starts over, as fetchOldest() appends. With a count of 3 and the rows A,
        // broken, B, C, the first round yields A and B and deletes the broken row; the second
        // yields A, B and C.
        events.clear();
        rowIds.clear();
        bool removedSome = false;
        if (std::optional<TrackingError> error = fetchOldest(count, events, rowIds, removedSome)) {
            return error;
        }
        if (!removedSome) {
            return std::nullopt;
        }
    }
}

// Leaves the readable events in the store, but is no pure read: undecodable rows met on the way
// are deleted.
TelemetryStore::Result<std::vector<StoredEvent>> TelemetryStore::peekEvents(qint64 count)
{
    std::vector<StoredEvent> events;
    std::vector<qint64> rowIds;
    if (std::optional<TrackingError> error = readOldest(count, events, rowIds)) {
        return *error;
    }
    return events;
}

TelemetryStore::Result<std::vector<StoredEvent>> TelemetryStore::takeEvents(qint64 count)
{
    std::vector<StoredEvent> events;
    std::vector<qint64> rowIds;
    if (std::optional<TrackingError> error = readOldest(count, events, rowIds)) {
        return *error;
    }
    // Events are handed out only once they are deleted. If the deletion fails, the caller gets the
    // error and the events stay stored, so they are not both returned and kept.
    if (std::optional<TrackingError> error = removeRows(rowIds)) {
        return *error;
    }
    return events;
}

TelemetryStore::Result<std::vector<StoredEvent>> TelemetryStore::allEvents()
{
    // SQLite reads a negative limit as none.
    return peekEvents(-1);
}

// An id that matches no row deletes nothing and is no error, so repeated or already removed ids
// are accepted.
std::optional<TrackingError> TelemetryStore::removeEvents(const QStringList& insertIds)
{
    return removeEach(
        "DELETE FROM stored_events WHERE insert_id = ?", insertIds.size(),
        [&insertIds](SqliteDatabase::Statement& remove, qsizetype index) { remove.bind(1, insertIds.at(index)); });
}

std::optional<TrackingError> TelemetryStore::removeRows(const std::vector<qint64>& rowIds)
{
    return removeEach("DELETE FROM stored_events WHERE rowid = ?", static_cast<qsizetype>(rowIds.size()),
                      [&rowIds](SqliteDatabase::Statement& remove, qsizetype index) {
                          remove.bind(1, rowIds.at(static_cast<std::size_t>(index)));
                      });
}

// Runs one prepared delete `count` times in a single transaction: either all removals take effect
// or none. `bind` receives the index of the item whose value it has to set.
std::optional<TrackingError>
TelemetryStore::removeEach(const char* sql, qsizetype count,
                           const std::function<void(SqliteDatabase::Statement&, qsizetype)>& bind)
{
    // Nothing to delete, so no transaction is opened and the write lock is not taken.
    if (count == 0) {
        return std::nullopt;
    }
    const std::optional<SqliteDatabase::Failure> outcome = m_database->transaction([&]() {
        std::optional<SqliteDatabase::Statement> remove = m_database->prepare(sql);
        if (!remove) {
            return std::optional(m_database->lastFailure());
        }
        for (qsizetype index = 0; index < count; ++index) {
            bind(*remove, index);
            if (!remove->step()) {
                return std::optional(m_database->lastFailure());
            }
            // SQLite rejects new bindings on a statement that was stepped and not reset, so this
            // has to come before the next round.
            remove->reset();
        }
        // Written out with its type, as all returns of the lambda must deduce the same one.
        return std::optional<SqliteDatabase::Failure>();
    });
    return outcome ? std::optional(failure(*outcome)) : std::nullopt;
}

// Deletes the events only; the session state is in another table and stays.
std::optional<TrackingError> TelemetryStore::clearEvents()
{
    if (m_database->execute("DELETE FROM stored_events")) {
        return lastFailure();
    }
    return std::nullopt;
}

qint64 TelemetryStore::eventCount()
{
    std::optional<SqliteDatabase::Statement> count = m_database->prepare("SELECT COUNT(*) FROM stored_events");
    // A failed count reads as 0. isEmpty() then answers true, and addEvents() trims nothing in
    // that call.
    return count && count->step().value_or(false) ? count->integer(0) : 0;
}

bool TelemetryStore::isEmpty()
{
    return eventCount() == 0;
}

// Has three outcomes: an error, an empty optional for a key that is not stored, or the value.
// Callers have to tell the first two apart.
TelemetryStore::Result<std::optional<QString>> TelemetryStore::getSessionState(SessionStateKey key)
{
    std::optional<SqliteDatabase::Statement> select =
        m_database->prepare("SELECT value FROM session_state WHERE key = ?");
    if (!select) {
        return lastFailure();
    }
    select->bind(1, storedKey(key));
    const std::optional<bool> row = select->step();
    if (!row) {
        return lastFailure();
    }
    std::optional<QString> value = *row ? std::optional(select->text(0)) : std::nullopt;
    m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("getSessionState(") + storedKey(key) +
                                                    QStringLiteral(") = ") + value.value_or(QStringLiteral("nil")));
    return value;
}

// The read before the write decides only whether the log says updated or inserted, yet its failure
// also ends the call before anything is written.
std::optional<TrackingError> TelemetryStore::setSessionState(SessionStateKey key, const QString& value)
{
    const Result<std::optional<QString>> existing = getSessionState(key);
    if (const TrackingError* error = std::get_if<TrackingError>(&existing)) {
        return *error;
    }
    const bool exists = std::get<std::optional<QString>>(existing).has_value();
    m_logger.log(TelemetryLogger::Level::debug,
                 QStringLiteral("setSessionState(") + storedKey(key) +
                     (exists ? QStringLiteral(") updated to: ") : QStringLiteral(") inserted: ")) + value);
    // One statement covers both cases: it inserts a new key or, on a conflict with the stored one,
    // replaces its value.
    const std::optional<SqliteDatabase::Failure> outcome =
        run("INSERT INTO session_state (key, value) VALUES (?, ?)"
            " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            [&](SqliteDatabase::Statement& upsert) { upsert.bind(1, storedKey(key)).bind(2, value); });
    return outcome ? std::optional(failure(*outcome)) : std::nullopt;
}

std::optional<TrackingError> TelemetryStore::removeSessionState(SessionStateKey key)
{
    const Result<std::optional<QString>> existing = getSessionState(key);
    if (const TrackingError* error = std::get_if<TrackingError>(&existing)) {
        return *error;
    }
    // An absent key counts as success, and no delete is run.
    if (!std::get<std::optional<QString>>(existing)) {
        m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("removeSessionState(") + storedKey(key) +
                                                        QStringLiteral(") not found, nothing to remove"));
        return std::nullopt;
    }
    if (const std::optional<SqliteDatabase::Failure> outcome =
            run("DELETE FROM session_state WHERE key = ?",
                [&](SqliteDatabase::Statement& remove) { remove.bind(1, storedKey(key)); })) {
        return failure(*outcome);
    }
    m_logger.log(TelemetryLogger::Level::debug,
                 QStringLiteral("removeSessionState(") + storedKey(key) + QStringLiteral(") removed"));
    return std::nullopt;
}

// Under NORMAL synchronisation a commit may not have reached the disk yet. The checkpoint copies
// the write-ahead log into the database file and empties the log; the loop then flushes the files
// themselves.
void TelemetryStore::prepareForProcessExit()
{
    if (m_persistentStorePath.isEmpty()) {
        return;
    }
    if (m_database->execute("PRAGMA wal_checkpoint(TRUNCATE)")) {
        m_logger.log(TelemetryLogger::Level::error, QStringLiteral("Failed to save telemetry store before exit: ") +
                                                        m_database->lastFailure().message);
    }
    // Runs even after a failed checkpoint: commits that could not be copied are still in "-wal",
    // so flushing that file keeps them. The empty suffix is the database file.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        synchronizeFile(m_persistentStorePath + QLatin1String(suffix));
    }
}

void TelemetryStore::synchronizeFile(const QString& path) const
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A missing file is passed over silently, since "-wal" and "-shm" need not exist. Other
        // errors are logged, and the caller goes on with the next file.
        if (errno != ENOENT) {
            m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("Failed to synchronize file ") +
                                                            QFileInfo(path).fileName() + QStringLiteral(": ") +
                                                            QString::fromLocal8Bit(std::strerror(errno)));
        }
        return;
    }
    if (::fsync(descriptor) != 0) {
        m_logger.log(TelemetryLogger::Level::debug, QStringLiteral("Failed to synchronize file ") +
                                                        QFileInfo(path).fileName() + QStringLiteral(": ") +
                                                        QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(descriptor);
}

// Gives UTC text cut to milliseconds: 1.2345 seconds after the epoch become
// "1970-01-01T00:00:01.234Z".
QString TelemetryStore::formatDate(PropertyValue::Date time)
{
    return QDateTime::fromMSecsSinceEpoch(StoredEvent::milliseconds(time), Qt::UTC).toString(Qt::ISODateWithMs);
}

std::optional<PropertyValue::Date> TelemetryStore::parseDate(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Qt also accepts a date alone, such as "2001-01-01", and reads it as midnight; requiring the
    // "T" turns such text away.
    if (!parsed.isValid() || !text.contains(QLatin1Char('T'))) {
        return std::nullopt;
    }
    // Dividing as double keeps the fraction: 1234 milliseconds become 1.234 seconds. What
    // formatDate() cut below a millisecond does not come back.
    return PropertyValue::Date(std::chrono::duration<double>(double(parsed.toMSecsSinceEpoch()) / 1000.0));
}
