/*
 * Checks how the ids for telemetry are made, stored and found again: the distinct id, the device
 * id and the user id. Each test works in a temporary folder of its own, where identity.json holds
 * ids and records.json holds the user record. A new UserIdentity over that folder plays the part
 * of the next program run, so an id that comes back must have been stored or derived again. Other
 * tests damage or block the storage, or ask from several threads, and read the captured log to see
 * which path was taken.
 */
#include "telemetry/core/UserIdentity.h"

#include "telemetry/core/MachineIdSource.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The machine id as the test wants it: readable (an id) or not (nothing).
class FixedMachineIdSource final : public MachineIdSource {
public:
    explicit FixedMachineIdSource(std::optional<QUuid> id) : m_id(id) {}
    std::optional<QUuid> applicationSpecificId() const override { return m_id; }

private:
    std::optional<QUuid> m_id;
};

// Upper-case hexadecimal without braces. The anchors reject any text before or after the id.
const QRegularExpression uuidText(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// The data folder is a subfolder that does not exist at first, so the code under test has to
// create it, and a test can put a file in its place.
class UserIdentityTest : public ::testing::Test {
protected:
    QString dataFolder() const { return m_folder.filePath(QStringLiteral("Lumidock")); }
    QString dataFile(const char* name) const { return QDir(dataFolder()).filePath(QLatin1String(name)); }

    // One run of the program: an identity over the data folder.
    std::unique_ptr<UserIdentity> identity(std::optional<QUuid> machineId = std::nullopt) const
    {
        // Every call makes a new object that shares no memory with earlier ones. Tests that mean a
        // single run must keep the pointer, as calling identity() again means a restart. Without a
        // machine id the device id has to be made and stored.
        return std::make_unique<UserIdentity>(dataFolder(), std::make_unique<FixedMachineIdSource>(machineId));
    }

    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void writeDataFile(const char* name, const QByteArray& content) const
    {
        QDir().mkpath(dataFolder());
        QFile file(dataFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A missing file and an empty one both give an empty result, so tests of absence ask
    // QFileInfo::exists instead.
    QByteArray readDataFile(const char* name) const
    {
        QFile file(dataFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A plain file where the data folder should be, so that nothing can be stored.
    void blockDataFolder() const { writeBlocker(dataFolder()); }

    // Opening for writing is enough to create the empty file. A folder cannot be made at a path
    // that a file already holds.
    static void writeBlocker(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_folder;
    LogCapture m_log;
};

// The first id comes from an object that is gone by the next line, so the second run can only know
// it from identity.json.
TEST_F(UserIdentityTest, DistinctIdIsMadeOnceAndKeptAcrossRuns)
{
    const QString first = identity()->distinctId();
    EXPECT_TRUE(uuidText.match(first).hasMatch()) << first.toStdString();

    auto run = identity();
    EXPECT_EQ(run->distinctId(), first);
    EXPECT_EQ(run->distinctId(), first);
    EXPECT_TRUE(readDataFile("identity.json").contains(first.toUtf8()));
}

// The given id is lower case in braces, and the reported one is upper case without them.
TEST_F(UserIdentityTest, DeviceIdIsTheApplicationSpecificMachineId)
{
    const QUuid machineId = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9}"));
    EXPECT_EQ(identity(machineId)->deviceId(), QStringLiteral("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"));
    // Nothing is stored for it: the platform gives the same id in every run.
    EXPECT_FALSE(QFileInfo::exists(dataFile("identity.json")));
}

TEST_F(UserIdentityTest, DeviceIdWithoutMachineIdIsMadeOnceAndStoredPrivately)
{
    auto firstRun = identity();
    const QString id = firstRun->deviceId();
    EXPECT_TRUE(uuidText.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(firstRun->deviceId(), id);
    EXPECT_EQ(identity()->deviceId(), id);
    // One message for three requests over two runs: once the id is stored, the unreadable machine
    // id is no longer reported.
    EXPECT_EQ(m_log.count(QStringLiteral("The machine id cannot be read")), 1);

    // The mask keeps Qt's bits for owner, group and others, and drops those for the current user,
    // which would repeat the owner's here. The folder must give exactly read, write and enter for
    // the owner, the file read and write, and both nothing for anyone else.
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(dataFile("identity.json")).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

// Threads that ask at once must not each make an id of their own.
TEST_F(UserIdentityTest, IdsAskedFromManyThreadsAtOnceAreOne)
{
    auto run = identity();
    // Sized before the threads start, so each thread writes to its own element and the vectors
    // need no lock.
    std::vector<QString> deviceIds(8);
    std::vector<QString> distinctIds(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < deviceIds.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&, i] {
            deviceIds[i] = run->deviceId();
            distinctIds[i] = run->distinctId();
        });
    }
    for (std::thread& thread : threads) {
        // All threads must have ended before the results are read.
        thread.join();
    }
    EXPECT_EQ(std::count(deviceIds.begin(), deviceIds.end(), deviceIds[0]), 8);
    EXPECT_EQ(std::count(distinctIds.begin(), distinctIds.end(), distinctIds[0]), 8);
    // A fresh run must find the same ids. This would catch a thread that stored one id while the
    // callers were given another.
    EXPECT_EQ(identity()->deviceId(), deviceIds[0]);
    EXPECT_EQ(identity()->distinctId(), distinctIds[0]);
}

// When saving fails, the id lives on in the object for the rest of the run. The failure is logged
// once for two requests, so it is not tried and reported on each call.
TEST_F(UserIdentityTest, DeviceIdStaysTheSameWhenItCannotBeStored)
{
    blockDataFolder();
    auto run = identity();
    const QString id = run->deviceId();
    EXPECT_EQ(run->deviceId(), id);
    EXPECT_EQ(run->distinctId(), run->distinctId());
    EXPECT_EQ(m_log.count(QStringLiteral("Could not store com.velbrin.tracking.fallbackDeviceId")), 1);
}

// The second run must read the id that the first one wrote over the broken file. The message may
// come more than once, so only a minimum is checked.
TEST_F(UserIdentityTest, BrokenIdentityFileIsReplaced)
{
    writeDataFile("identity.json", "{not json");
    const QString id = identity()->deviceId();
    EXPECT_EQ(identity()->deviceId(), id);
    EXPECT_GE(m_log.count(QStringLiteral("Ignoring the stored identity")), 1);
}

// The real source: the raw machine id must not be what telemetry reports, nor be readable from it.
TEST_F(UserIdentityTest, RawMachineIdNeverLeaves)
{
    QFile machineIdFile(QStringLiteral("/etc/machine-id"));
    if (!machineIdFile.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "no readable /etc/machine-id";
    }
    // The file holds 32 hexadecimal digits and a line break. Trimmed and in upper case, they can
    // be compared with the reported id once its hyphens are gone.
    const QString raw = QString::fromLatin1(machineIdFile.readAll().trimmed()).toUpper();
    if (!QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(raw).hasMatch()) {
        GTEST_SKIP() << "/etc/machine-id holds no id";
    }
    const QString id = UserIdentity(dataFolder(), MachineIdSource::system()).deviceId();
    EXPECT_TRUE(uuidText.match(id).hasMatch()) << id.toStdString();
    // remove() changes the text it is called on, so it works on a copy.
    EXPECT_NE(QString(id).remove(QLatin1Char('-')), raw);
    // A second object gives the same id although nothing was stored, so the id must be derived
    // from the machine id in the same way each time.
    EXPECT_EQ(UserIdentity(dataFolder(), MachineIdSource::system()).deviceId(), id);
    EXPECT_FALSE(QFileInfo::exists(dataFile("identity.json")));
}

// With no files there is no user id, and asking for one does not make one. A stored id is enough
// for all three reads, and records.json is not even created.
TEST_F(UserIdentityTest, StoredUserIdIsReadWithoutTheRecordStore)
{
    EXPECT_EQ(identity()->userId(), std::nullopt);
    EXPECT_FALSE(identity()->isIdentified());

    writeDataFile("identity.json", R"({"com.velbrin.tracking.userId":"CloudKit_known"})");
    auto run = identity();
    EXPECT_EQ(run->userId(), QStringLiteral("CloudKit_known"));
    EXPECT_TRUE(run->isIdentified());
    EXPECT_EQ(run->cloudKitUserId(), QStringLiteral("CloudKit_known"));
    EXPECT_FALSE(QFileInfo::exists(dataFile("records.json")));
}

// Follows a user id through three runs: made and stored, read from identity.json, and recovered
// from records.json once the identity file is gone.
TEST_F(UserIdentityTest, FirstUserIdMakesTheUserRecord)
{
    auto run = identity();
    const std::optional<QString> id = run->cloudKitUserId();
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(id->startsWith(QStringLiteral("CloudKit_")));
    // "CloudKit_" has 9 characters, so mid(9) is the id behind the prefix.
    EXPECT_TRUE(uuidText.match(id->mid(9)).hasMatch()) << id->toStdString();
    EXPECT_EQ(run->userId(), id);
    EXPECT_EQ(m_log.count(QStringLiteral("com.velbrin.telemetry.UserIdentity: Creating new CloudKit user ID")), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("CloudKit user ID stored")), 1);
    EXPECT_EQ(QFileInfo(dataFile("records.json")).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    // A later run knows the id from the identity file.
    EXPECT_EQ(identity()->userId(), id);

    // Without the identity file the id comes from the record, and is not made anew.
    QFile::remove(dataFile("identity.json"));
    // Drops the messages of the first run, so that the counts below show only how this run came by
    // the id.
    m_log.clear();
    EXPECT_EQ(identity()->cloudKitUserId(), id);
    EXPECT_EQ(m_log.count(QStringLiteral("Fetched CloudKit user ID")), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("Creating new CloudKit user ID")), 0);
}

// A readable store whose record has no usable id gets a new one. A store that is not a JSON object
// gives no id at all and must stay byte for byte as it was.
TEST_F(UserIdentityTest, RecordsOfOtherFormsAreHandled)
{
    const struct {
        const char* name;
        QByteArray records;
        bool givesId;       // an id comes back
        bool keepsExisting; // the id is the record's own
    } cases[] = {
        {"record with the id", R"({"UserRecord":{"recordType":"UserData","fields":{"userID":"CloudKit_x"}}})", true,
         true},
        {"record without the field", R"({"UserRecord":{"recordType":"UserData","fields":{}}})", true, false},
        {"field of another type", R"({"UserRecord":{"fields":{"userID":7}}})", true, false},
        {"record of another form", R"({"UserRecord":[1,2]})", true, false},
        {"store that is not an object", "[]", false, false},
        {"store that is not JSON", "\xff\xfe", false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Otherwise the id stored by the row before would be found first, and the records would
        // not be read.
        QFile::remove(dataFile("identity.json"));
        writeDataFile("records.json", entry.records);
        m_log.clear();
        const std::optional<QString> id = identity()->cloudKitUserId();
        EXPECT_EQ(id.has_value(), entry.givesId);
        if (entry.keepsExisting) {
            EXPECT_EQ(id, QStringLiteral("CloudKit_x"));
        }
        if (!entry.givesId) {
            EXPECT_EQ(m_log.count(QStringLiteral("Failed to fetch/create CloudKit user ID: ")), 1);
            // A store that cannot be read is left as it was, not overwritten.
            EXPECT_EQ(readDataFile("records.json"), entry.records);
        }
    }
}

// An id that could not be saved must not be handed out or remembered, since the next run would
// make a different one. The failure is not remembered either: the same object succeeds once the
// blocking file is removed.
TEST_F(UserIdentityTest, FailedSaveLeavesNoUserId)
{
    blockDataFolder();
    auto run = identity();
    EXPECT_EQ(run->cloudKitUserId(), std::nullopt);
    EXPECT_EQ(run->userId(), std::nullopt);
    EXPECT_EQ(m_log.count(QStringLiteral("Failed to fetch/create CloudKit user ID: ")), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("CloudKit user ID stored")), 0);

    // The next call tries again from the start.
    QFile::remove(dataFolder());
    EXPECT_TRUE(run->cloudKitUserId().has_value());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
