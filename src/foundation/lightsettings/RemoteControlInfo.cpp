/*
 * Builds the remote control's identity and firmware record from JSON, copies and compares it, and
 * formats the firmware for display. There is no encoder, so data flows from the light into the
 * record only. The display string is not stored: it is put together from the version and build
 * number on request, which is why the setters of those two fields also announce it.
 */
#include "foundation/lightsettings/RemoteControlInfo.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/StrictMemberReader.h"

#include <utility>

RemoteControlInfo::RemoteControlInfo(QString id, int firmwareBuildNumber, QString firmwareVersion, QString accessoryId,
                                     QObject* parent)
    : QObject(parent), m_id(std::move(id)), m_firmwareBuildNumber(firmwareBuildNumber),
      m_firmwareVersion(std::move(firmwareVersion)), m_accessoryId(std::move(accessoryId))
{
}

Decoded<RemoteControlInfo> RemoteControlInfo::fromJson(const Json& json, const QString& path)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located, path);
    QString id = reader.requiredString("id");
    const int buildNumber = reader.requiredInteger<int>("firmwareBuildNumber");
    QString version = reader.requiredString("firmwareVersion");
    QString accessoryId = reader.requiredString("accessoryId");
    // One check after the four reads covers them all; a record is built only when every member was
    // read.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return std::make_unique<RemoteControlInfo>(std::move(id), buildNumber, std::move(version), std::move(accessoryId));
}

std::unique_ptr<RemoteControlInfo> RemoteControlInfo::copy() const
{
    // The copy gets the values but no parent and no signal connections, so the returned pointer is
    // its sole owner.
    return std::make_unique<RemoteControlInfo>(m_id, m_firmwareBuildNumber, m_firmwareVersion, m_accessoryId);
}

bool RemoteControlInfo::isEqual(const RemoteControlInfo& other) const
{
    return m_id == other.m_id && m_firmwareBuildNumber == other.m_firmwareBuildNumber &&
           m_firmwareVersion == other.m_firmwareVersion && m_accessoryId == other.m_accessoryId;
}

void RemoteControlInfo::setId(QString id)
{
    assignAndNotify(this, m_id, std::move(id), &RemoteControlInfo::idChanged);
}

void RemoteControlInfo::setFirmwareBuildNumber(int firmwareBuildNumber)
{
    // The derived string has no setter of its own, so a binding to it would keep showing the old
    // build number without this second signal.
    if (assignAndNotify(this, m_firmwareBuildNumber, firmwareBuildNumber,
                        &RemoteControlInfo::firmwareBuildNumberChanged)) {
        emit firmwareVersionStringChanged();
    }
}

void RemoteControlInfo::setFirmwareVersion(QString firmwareVersion)
{
    if (assignAndNotify(this, m_firmwareVersion, std::move(firmwareVersion),
                        &RemoteControlInfo::firmwareVersionChanged)) {
        emit firmwareVersionStringChanged();
    }
}

void RemoteControlInfo::setAccessoryId(QString accessoryId)
{
    assignAndNotify(this, m_accessoryId, std::move(accessoryId), &RemoteControlInfo::accessoryIdChanged);
}

QString RemoteControlInfo::firmwareVersionString() const
{
    // Version "2.1.0" with build 34 gives "2.1.0 (34)". Passing both strings to one arg() call
    // replaces the markers in a single pass, so a "%2" inside the version text stays as it is.
    return QStringLiteral("%1 (%2)").arg(m_firmwareVersion, QString::number(m_firmwareBuildNumber));
}
