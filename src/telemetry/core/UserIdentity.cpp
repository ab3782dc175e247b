/*
 * Finds or makes the telemetry ids and remembers them in members guarded by m_mutex. The distinct
 * id and the fallback device id go from member to identity.json to a new UUID, which is then
 * stored; the user id comes from a record in records.json and is copied into identity.json. The
 * public methods take the mutex, and the private helpers rely on it being held: it is not
 * recursive, so a helper that locked it again would deadlock.
 */
#include "telemetry/core/UserIdentity.h"

#include "telemetry/core/MachineIdSource.h"

#include <QDir>
#include <QUuid>

namespace {

constexpr const char* distinctIdKey = "com.velbrin.tracking.distinctId";
constexpr const char* userIdKey = "com.velbrin.tracking.userId";
constexpr const char* fallbackDeviceIdKey = "com.velbrin.tracking.fallbackDeviceId";

const QString userRecordName = QStringLiteral("UserRecord");
const QString userRecordType = QStringLiteral("UserData");
const QString userIdField = QStringLiteral("userID");

QString uuidText(const QUuid& uuid)
{
    // Upper case without braces, so {0a1b...} becomes 0A1B...; changing the form would change the
    // device id derived from the machine id.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString newUuidText()
{
    return uuidText(QUuid::createUuid());
}

} // namespace

UserIdentity::UserIdentity(const QString& dataFolder, std::unique_ptr<MachineIdSource> machineIdSource)
    : m_identityFile(QDir(dataFolder).filePath(QStringLiteral("identity.json"))),
      m_records(QDir(dataFolder).filePath(QStringLiteral("records.json"))),
      m_machineIdSource(std::move(machineIdSource))
{
}

// Defined here because the header only declares MachineIdSource, and unique_ptr needs the complete
// type to delete it.
UserIdentity::~UserIdentity() = default;

QString UserIdentity::distinctId() const
{
    const QMutexLocker locker(&m_mutex);
    if (!m_distinctId) {
        m_distinctId = storedText(distinctIdKey);
    }
    if (!m_distinctId) {
        m_distinctId = newUuidText();
        storeText(distinctIdKey, *m_distinctId);
    }
    return *m_distinctId;
}

QString UserIdentity::deviceId() const
{
    const QMutexLocker locker(&m_mutex);
    if (m_deviceId) {
        return *m_deviceId;
    }
    // The machine id goes before a stored fallback, so a run that can read it again returns to it.
    if (const std::optional<QUuid> id = m_machineIdSource->applicationSpecificId()) {
        m_deviceId = uuidText(*id);
        return *m_deviceId;
    }
    m_deviceId = storedText(fallbackDeviceIdKey);
    if (!m_deviceId) {
        m_deviceId = newUuidText();
        m_logger.log(TelemetryLogger::Level::warning,
                     QStringLiteral("The machine id cannot be read; this installation keeps a device id of its own"));
        storeText(fallbackDeviceIdKey, *m_deviceId);
    }
    return *m_deviceId;
}

std::optional<QString> UserIdentity::userId()
{
    const QMutexLocker locker(&m_mutex);
    loadIfNeeded();
    return m_cachedUserId;
}

bool UserIdentity::isIdentified()
{
    const QMutexLocker locker(&m_mutex);
    loadIfNeeded();
    return m_cachedUserId.has_value();
}

std::optional<QString> UserIdentity::cloudKitUserId()
{
    const QMutexLocker locker(&m_mutex);
    // Only the member is checked; identity.json counts here once userId() or isIdentified() has
    // loaded it.
    if (m_cachedUserId) {
        return m_cachedUserId;
    }
    std::optional<QString> id = fetchCloudKitUserIdFromCloud();
    if (id) {
        m_cachedUserId = id;
        storeText(userIdKey, *id);
        m_logger.log(TelemetryLogger::Level::info, QStringLiteral("CloudKit user ID stored"));
    }
    return id;
}

std::optional<QString> UserIdentity::fetchCloudKitUserIdFromCloud()
{
    const auto failed = [this](const QString& error) {
        m_logger.log(TelemetryLogger::Level::error,
                     QStringLiteral("Failed to fetch/create CloudKit user ID: ") + error);
        return std::nullopt;
    };
    QString error;
    const std::optional<LocalRecordStore::Record> record = m_records.fetch(userRecordName, {userIdField}, &error);
    // The error text tells a failed read from a missing record. Without this check a failed read
    // would go on to save a new id under the same record name.
    if (!error.isEmpty()) {
        return failed(error);
    }
    if (record && record->fields.contains(userIdField)) {
        m_logger.log(TelemetryLogger::Level::info, QStringLiteral("Fetched CloudKit user ID"));
        return record->fields.value(userIdField);
    }
    const QString newId = QStringLiteral("CloudKit_") + newUuidText();
    m_logger.log(TelemetryLogger::Level::info, QStringLiteral("Creating new CloudKit user ID"));
    // The new id is returned only once saved, so a failed save leaves the caller without an id and
    // the next call tries again.
    if (!m_records.save({userRecordType, userRecordName, {{userIdField, newId}}}, &error)) {
        return failed(error);
    }
    return newId;
}

void UserIdentity::loadIfNeeded()
{
    if (!m_isLoaded) {
        m_cachedUserId = storedText(userIdKey);
        // Set even when no id was found, so an unidentified user does not cost a file read at each
        // call.
        m_isLoaded = true;
    }
}

std::optional<QString> UserIdentity::storedText(const char* key) const
{
    QString error;
    const std::optional<Json> identity = m_identityFile.read(&error);
    if (!identity) {
        m_logger.log(TelemetryLogger::Level::warning, QStringLiteral("Ignoring the stored identity: ") + error);
        return std::nullopt;
    }
    std::optional<QString> text = JsonCoding::string(*identity, key);
    // Empty text counts as absent, which makes distinctId() and deviceId() create a new id.
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Reads the file afresh and changes one key, so the other ids survive; the caller's lock keeps two
// such updates from losing each other's key. A failed write is only logged.
void UserIdentity::storeText(const char* key, const QString& text) const
{
    QString error;
    // A file that cannot be read holds nothing we can keep; it is replaced.
    Json identity = m_identityFile.read(&error).value_or(Json::object());
    identity[key] = JsonCoding::toStdString(text);
    if (!m_identityFile.write(identity, &error)) {
        m_logger.log(TelemetryLogger::Level::error,
                     QStringLiteral("Could not store %1: %2").arg(QLatin1String(key), error));
    }
}
