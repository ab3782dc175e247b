/*
 * Exercises the store against real SQLite files: the order and cap of its events, lists added or
 * taken as a whole, session state, rows it cannot read and a file that is no database. Events are
 * ordered by their timestamp, not by when they were added, and reading, trimming and taking start
 * from the oldest. Some tests change the file through a second SQLite connection while the store
 * is open. The store's writes return a value that tests true on failure, which is why success is
 * asserted with ASSERT_FALSE.
 */
#include "telemetry/analytics/TelemetryStore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/timing/HangLimit.h"
#include "tests/telemetry/analytics/AnalyticsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

QStringList namesOf(const std::vector<StoredEvent>& events)
{
    QStringList names;
    for (const StoredEvent& event : events) {
        names.append(event.eventName);
    }
    return names;
}

// A failed read is recorded as a test failure and gives an empty list, so the caller's comparison
// still runs. Peeking leaves readable events stored but removes those that do not decode.
std::vector<StoredEvent> peek(TelemetryStore& store, qint64 count)
{
    auto result = store.peekEvents(count);
    EXPECT_TRUE(std::holds_alternative<std::vector<StoredEvent>>(result));
    return std::holds_alternative<std::vector<StoredEvent>>(result) ? std::get<std::vector<StoredEvent>>(result)
                                                                    : std::vector<StoredEvent>{};
}

// Changes the file the way another program (or a damaged disk) would, behind the store's back.
void executeOnFile(const QString& path, const char* sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &database), SQLITE_OK);
    // The store has the same file open, so this connection waits up to 2 s for a lock instead of
    // failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(database, 2000);
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
}

class TelemetryStoreTest : public testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("TelemetryStore.sqlite")); }

    QTemporaryDir folder;
};

TEST_F(TelemetryStoreTest, ReadsOldestFirstAndRemovesOnlyWhatIsNamed)
{
    TelemetryStore store(path(), 1000);
    const std::pair<const char*, double> events[] = {{"b", 20.0}, {"a", 10.0}, {"c", 30.0}};
    for (const auto& [name, seconds] : events) {
        ASSERT_FALSE(store.addEvent(storedEvent(QLatin1String(name), seconds)));
    }
    const std::vector<StoredEvent> oldestFirst = peek(store, 50);
    EXPECT_EQ(namesOf(oldestFirst), texts({"a", "b", "c"}));
    EXPECT_EQ(store.eventCount(), 3);

    // The id at index 1 is that of "b"; the unknown id beside it is no error and removes nothing.
    ASSERT_FALSE(store.removeEvents({oldestFirst[1].insertId, QStringLiteral("not-stored")}));
    EXPECT_EQ(namesOf(peek(store, 50)), texts({"a", "c"}));
    EXPECT_EQ(namesOf(peek(store, 1)), texts({"a"}));
}

TEST_F(TelemetryStoreTest, EventsAndSessionStateSurviveReopening)
{
    // The quarter second and the mixed array must come back unchanged, as the whole event is
    // compared after reopening.
    StoredEvent event = storedEvent(QStringLiteral("kept"), 5.25,
                                    {{QStringLiteral("nested"), PropertyValue::array({1, 2.5, "x", true})}});
    {
        TelemetryStore store(path(), 1000);
        ASSERT_FALSE(store.addEvent(event));
        ASSERT_FALSE(store.setSessionState(SessionStateKey::sessionActive, QStringLiteral("true")));
        // The size check that follows also passes when the log file is deleted, as QFileInfo gives
        // size 0 for a missing file.
        store.prepareForProcessExit();
        // The exit step moved the log into the database file.
        EXPECT_EQ(QFileInfo(path() + QStringLiteral("-wal")).size(), 0);
    }
    TelemetryStore reopened(path(), 1000);
    EXPECT_EQ(reopened.persistentStorePath(), path());
    const std::vector<StoredEvent> events = peek(reopened, 50);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0], event);
    EXPECT_EQ(std::get<std::optional<QString>>(reopened.getSessionState(SessionStateKey::sessionActive)),
              QStringLiteral("true"));
}

TEST_F(TelemetryStoreTest, AddingBeyondTheCapDropsTheOldest)
{
    LogCapture log;
    TelemetryStore store(path(), 3);
    for (int index = 0; index < 3; ++index) {
        ASSERT_FALSE(store.addEvent(storedEvent(QString::number(index), 100.0 + index)));
    }
    ASSERT_FALSE(store.addEvent(storedEvent(QStringLiteral("newest"), 200.0)));
    EXPECT_EQ(namesOf(peek(store, 50)), texts({"1", "2", "newest"}));
    EXPECT_EQ(log.count(QStringLiteral("Trimmed 1 old events to maintain max size of 3")), 1);

    // An event older than all the others is the one dropped by its own add.
    ASSERT_FALSE(store.addEvent(storedEvent(QStringLiteral("ancient"), 1.0)));
    // Adding "ancient" succeeds, yet at 1 s it is the oldest of four and is trimmed at once, so a
    // successful add does not mean that the event is still stored.
    EXPECT_EQ(namesOf(peek(store, 50)), texts({"1", "2", "newest"}));
}

TEST_F(TelemetryStoreTest, AListIsAddedAndTrimmedAtOnceAndTakingEmptiesWhatItRead)
{
    LogCapture log;
    TelemetryStore store(path(), 3);
    // Four events at 10, 20, 30 and 40 s meet a cap of 3: "a" at 10 s is trimmed, in one step for
    // the whole list, so one line is logged.
    ASSERT_FALSE(store.addEvents({storedEvent(QStringLiteral("d"), 40.0), storedEvent(QStringLiteral("a"), 10.0),
                                  storedEvent(QStringLiteral("c"), 30.0), storedEvent(QStringLiteral("b"), 20.0)}));
    EXPECT_EQ(log.count(QStringLiteral("Trimmed 1 old events to maintain max size of 3")), 1);
    ASSERT_FALSE(store.addEvents({}));

    auto all = store.allEvents();
    ASSERT_TRUE(std::holds_alternative<std::vector<StoredEvent>>(all));
    EXPECT_EQ(namesOf(std::get<std::vector<StoredEvent>>(all)), texts({"b", "c", "d"}));
    EXPECT_EQ(store.eventCount(), 3);

    // Taking reads and removes in one call. Two of the three go, oldest first; asking for 50 then
    // gives the one that is left.
    auto taken = store.takeEvents(2);
    ASSERT_TRUE(std::holds_alternative<std::vector<StoredEvent>>(taken));
    EXPECT_EQ(namesOf(std::get<std::vector<StoredEvent>>(taken)), texts({"b", "c"}));
    EXPECT_EQ(namesOf(peek(store, 50)), texts({"d"}));
    taken = store.takeEvents(50);
    ASSERT_TRUE(std::holds_alternative<std::vector<StoredEvent>>(taken));
    EXPECT_EQ(namesOf(std::get<std::vector<StoredEvent>>(taken)), texts({"d"}));
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(TelemetryStoreTest, AListThatCannotBeStoredWholeLeavesNothing)
{
    TelemetryStore store(path(), 1000);
    ASSERT_FALSE(store.addEvent(storedEvent(QStringLiteral("before"), 1.0)));
    // A trigger stands in for a full disk at the list's second event.
    executeOnFile(path(), "CREATE TRIGGER refuse BEFORE INSERT ON stored_events WHEN NEW.event_name = 'second'"
                          " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // RAISE(ABORT) undoes only the failing insert in SQLite, so "first" is gone as well only if
    // the store rolls back the whole list.
    EXPECT_TRUE(
        store.addEvents({storedEvent(QStringLiteral("first"), 2.0), storedEvent(QStringLiteral("second"), 3.0)}));
    EXPECT_EQ(namesOf(peek(store, 50)), texts({"before"}));
}

TEST_F(TelemetryStoreTest, RecordsThatDoNotDecodeAreRemovedWhenReadAndLogged)
{
    LogCapture log;
    TelemetryStore store(path(), 1000);
    for (int index = 0; index < 4; ++index) {
        ASSERT_FALSE(store.addEvent(storedEvent(QString::number(index), 10.0 + index)));
    }
    // Two kinds of damage: text that is not JSON, and valid JSON with an unknown type name. These
    // events are at 10 to 12 s, ahead of "3" at 13 s, so a read meets them first.
    executeOnFile(path(), "UPDATE stored_events SET properties = 'not json' WHERE event_name IN ('0', '1');"
                          "UPDATE stored_events SET properties = '{\"a\":{\"type\":\"nope\"}}' WHERE event_name = '2'");
    // Only one readable event is left behind three unreadable ones: a batch of two still finds it.
    EXPECT_EQ(namesOf(peek(store, 2)), texts({"3"}));
    EXPECT_EQ(store.eventCount(), 1);
    EXPECT_EQ(log.count(QStringLiteral("its properties do not decode")), 3);
}

// Rows another program wrote with other column types: an insert id stored as a blob is never matched by the text id
// a delivery names, so such a row is removed by its row as it is read, whether its properties decode or not.
TEST_F(TelemetryStoreTest, ForeignRowsAreRemovedByTheirRowWhenRead)
{
    LogCapture log;
    TelemetryStore store(path(), 1000);
    ASSERT_FALSE(store.addEvent(storedEvent(QStringLiteral("kept"), 30.0)));
    // Both rows are older than "kept" at 30 s, so a read meets them first. One has the number 7
    // for its properties, the other has valid ones; the log names the blob id for both.
    executeOnFile(path(), "INSERT INTO stored_events (insert_id, event_name, properties, timestamp) VALUES"
                          " (X'4142', 'blob id', 7, 10.0),"
                          " (X'4344', 'blob id, good properties', '{}', 20.0)");
    {
        // A read that cannot remove what it cannot read would read it again for ever.
        const HangLimit limit("reading past foreign rows");
        EXPECT_EQ(namesOf(peek(store, 2)), texts({"kept"}));
    }
    EXPECT_EQ(log.count(QStringLiteral("its insert id is stored as blob")), 2);
    EXPECT_EQ(store.eventCount(), 1);

    const auto taken = store.takeEvents(10);
    ASSERT_TRUE(std::holds_alternative<std::vector<StoredEvent>>(taken));
    EXPECT_EQ(namesOf(std::get<std::vector<StoredEvent>>(taken)), texts({"kept"}));
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(TelemetryStoreTest, SessionStateKeysAreIndependent)
{
    TelemetryStore store(path(), 1000);
    const auto value = [&store](SessionStateKey key) {
        return std::get<std::optional<QString>>(store.getSessionState(key));
    };
    // The second write replaces the first value, and removing a key that is already gone is no
    // error. Neither touches the other keys, and a key never written reads as an empty optional.
    ASSERT_FALSE(store.setSessionState(SessionStateKey::lastHeartbeat, QStringLiteral("one")));
    ASSERT_FALSE(store.setSessionState(SessionStateKey::lastHeartbeat, QStringLiteral("two")));
    ASSERT_FALSE(store.setSessionState(SessionStateKey::sessionActive, QStringLiteral("true")));
    ASSERT_FALSE(store.removeSessionState(SessionStateKey::sessionActive));
    ASSERT_FALSE(store.removeSessionState(SessionStateKey::sessionActive));
    EXPECT_EQ(value(SessionStateKey::lastHeartbeat), QStringLiteral("two"));
    EXPECT_EQ(value(SessionStateKey::sessionActive), std::nullopt);
    EXPECT_EQ(value(SessionStateKey::sessionStartTime), std::nullopt);
}

TEST_F(TelemetryStoreTest, AFileThatIsNoDatabaseGivesAStoreInMemory)
{
    {
        // The inner scope closes the file, so its 4096 bytes are written out before the store
        // opens it.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    LogCapture log;
    TelemetryStore store(path(), 1000);
    // An empty path tells that nothing is kept on disk. Such a store still takes and returns
    // events, and the exit step may be called on it.
    EXPECT_TRUE(store.persistentStorePath().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("Falling back to in-memory storage.")), 1);
    ASSERT_FALSE(store.addEvent(storedEvent(QStringLiteral("in memory"), 1.0)));
    EXPECT_EQ(namesOf(peek(store, 50)), texts({"in memory"}));
    store.prepareForProcessExit();
}

TEST(TelemetryStoreFolderTest, PackageNamesCannotLeaveTheDataFolder)
{
    const QString base = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath(QStringLiteral("Lumidock"));
    EXPECT_EQ(TelemetryStore::storageDirectory(QStringLiteral("com.velbrin.lumidock-mac"), false),
              base + QStringLiteral("/com.velbrin.lumidock-mac/VelbrinTelemetry"));
    for (const char* hostile : {"../../etc", "..", "a/b"}) {
        const QString folder = TelemetryStore::storageDirectory(QLatin1String(hostile), false);
        // The data sits two levels below the base, package folder and then telemetry folder, so
        // going up twice must end at the base. A name used as it stands would not: "a/b" would end
        // at the folder "a" inside it.
        EXPECT_EQ(QDir::cleanPath(folder + QStringLiteral("/../..")), QDir::cleanPath(base)) << hostile;
    }
    const QString created = TelemetryStore::storageDirectory(QStringLiteral("private"), true);
    EXPECT_EQ(QFileInfo(created).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(TelemetryStoreDateTest, SessionTimesRoundTripInMilliseconds)
{
    // A quarter second is exact in a double and is 250 whole milliseconds, so the text loses
    // nothing and parsing gives back the same time. Text that is no date gives an empty optional.
    const PropertyValue::Date time = secondsSince1970(1738311342.25);
    EXPECT_EQ(TelemetryStore::formatDate(time), QStringLiteral("2025-01-31T08:15:42.250Z"));
    EXPECT_EQ(TelemetryStore::parseDate(QStringLiteral("2025-01-31T08:15:42.250Z")), time);
    EXPECT_EQ(TelemetryStore::parseDate(QStringLiteral("yesterday")), std::nullopt);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
