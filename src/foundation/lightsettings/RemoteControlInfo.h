/*
 * Declares an observable record of a remote control's identity and firmware, which fromJson()
 * creates and hands over to the caller. Each stored field has a getter, a setter and a change
 * signal, so views can bind to it. The firmware text for display is derived from two of the fields
 * and has a signal but no setter.
 */
#pragma once

#include "foundation/json/JsonCoding.h"

#include <QObject>
#include <QString>

#include <memory>

// What a light reports about its paired remote control: identity and firmware. Read from the light, never written.
class RemoteControlInfo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteControlInfo)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(
        int firmwareBuildNumber READ firmwareBuildNumber WRITE setFirmwareBuildNumber NOTIFY firmwareBuildNumberChanged)
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString accessoryId READ accessoryId WRITE setAccessoryId NOTIFY accessoryIdChanged)
    // "<version> (<build>)"; follows firmwareVersion and firmwareBuildNumber.
    Q_PROPERTY(QString firmwareVersionString READ firmwareVersionString NOTIFY firmwareVersionStringChanged)

public:
    RemoteControlInfo(QString id, int firmwareBuildNumber, QString firmwareVersion, QString accessoryId,
                      QObject* parent = nullptr);

    // Reads {"id", "firmwareBuildNumber", "firmwareVersion", "accessoryId"}; all four are required.
    static Decoded<RemoteControlInfo> fromJson(const Json& json, const QString& path);

    // Returns a separate object without a parent, owned by the caller.
    std::unique_ptr<RemoteControlInfo> copy() const;
    bool isEqual(const RemoteControlInfo& other) const;

    // The string getters return references to the members, so a caller that needs the old text
    // after a setter call must take a copy first.
    const QString& id() const { return m_id; }
    void setId(QString id);
    int firmwareBuildNumber() const { return m_firmwareBuildNumber; }
    void setFirmwareBuildNumber(int firmwareBuildNumber);
    const QString& firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(QString firmwareVersion);
    const QString& accessoryId() const { return m_accessoryId; }
    void setAccessoryId(QString accessoryId);
    QString firmwareVersionString() const;

signals:
    void idChanged();
    void firmwareBuildNumberChanged();
    void firmwareVersionChanged();
    void accessoryIdChanged();
    // Follows a change of either the version or the build number, in addition to that field's own
    // signal.
    void firmwareVersionStringChanged();

private:
    QString m_id;
    int m_firmwareBuildNumber;
    QString m_firmwareVersion;
    QString m_accessoryId;
};
