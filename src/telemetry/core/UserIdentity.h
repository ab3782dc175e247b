#pragma once

#include "telemetry/core/IdentityProviding.h"
#include "telemetry/core/LocalRecordStore.h"
#include "telemetry/core/PrivateJsonFile.h"
#include "telemetry/core/TelemetryLogger.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class MachineIdSource;

// The three identities of telemetry: the anonymous id of this installation (distinctId), the id of this computer
// (deviceId) and the user's id (userId, cloudKitUserId).
//
// Everything lives in the data folder, in private files: identity.json keeps the distinct id, the last user id found
// and, on a computer whose machine id cannot be read, the device id made in its place, so that it stays the same
// from call to call and from run to run. records.json is the user's record store, whose "UserRecord" carries the
// user id; the record is made with a new id the first time a user id is asked for.
//
// Any thread may call; the operations run one at a time. None fails: a failure gives an absent id and a log line.
class UserIdentity final : public IdentityProviding {
public:
    // dataFolder: $XDG_DATA_HOME/Lumidock in the program, a temporary folder in tests.
    UserIdentity(const QString& dataFolder, std::unique_ptr<MachineIdSource> machineIdSource);
    ~UserIdentity() override;
    UserIdentity(const UserIdentity&) = delete;
    UserIdentity& operator=(const UserIdentity&) = delete;

    // Made and stored at the first read, then the same text in every run.
    QString distinctId() const override;
    // This application's hash of the machine id; without a readable machine id, an id made once and stored.
    QString deviceId() const override;
    // The user id found by an earlier cloudKitUserId(), in this run or an earlier one.
    std::optional<QString> userId() override;
    bool isIdentified() override;

    // The user id: the one this object already knows, else the one in the user's record, else a new one written to
    // a new record; nothing when the record store cannot be read or written.
    std::optional<QString> cloudKitUserId();

private:
    std::optional<QString> fetchCloudKitUserIdFromCloud();
    void loadIfNeeded();
    std::optional<QString> storedText(const char* key) const;
    void storeText(const char* key, const QString& text) const;

    const TelemetryLogger m_logger{"UserIdentity"};
    const PrivateJsonFile m_identityFile;
    const LocalRecordStore m_records;
    const std::unique_ptr<MachineIdSource> m_machineIdSource;

    mutable QMutex m_mutex;
    // Kept once known, so that a file that cannot be written does not give a new id at every call.
    mutable std::optional<QString> m_distinctId;
    mutable std::optional<QString> m_deviceId;
    std::optional<QString> m_cachedUserId;
    bool m_isLoaded = false;
};
