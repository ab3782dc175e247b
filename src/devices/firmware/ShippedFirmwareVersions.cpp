/*
 * Answers from the kept entry while the path and the stat() identity still match, and otherwise
 * reads the version from the file again and replaces the entry. An entry goes as soon as its image
 * is no longer found.
 */
#include "devices/firmware/ShippedFirmwareVersions.h"

#include "devices/firmware/FirmwareUpdate.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FirmwareVersionInfo> ShippedFirmwareVersions::version(const QString& firmwareFileName)
{
    const std::optional<QString> path = FirmwareUpdate::fileURL(firmwareFileName);
    if (!path) {
        m_read.remove(firmwareFileName);
        return std::nullopt;
    }
    // Looked at before the file is read: a change while it is read shows as another identity at the next look.
    const std::optional<FileIdentity> identity = identityOf(*path);
    const auto read = m_read.constFind(firmwareFileName);
    if (identity && read != m_read.cend() && read->path == *path && read->identity == *identity) {
        return read->version;
    }
    // An empty result is kept as well: while the identity matches, later calls return it without
    // trying the file again.
    std::optional<FirmwareVersionInfo> version = FirmwareUpdate::peekVersion(*path);
    if (identity) {
        m_read.insert(firmwareFileName, {*path, *identity, version});
    } else {
        // Without an identity no later call could tell whether the file changed, so the older
        // entry goes and the next call reads again.
        m_read.remove(firmwareFileName);
    }
    return version;
}

bool ShippedFirmwareVersions::FileIdentity::operator==(const FileIdentity& other) const
{
    // Two writes within one second can differ in tv_nsec alone.
    const auto same = [](const timespec& one, const timespec& another) {
        return one.tv_sec == another.tv_sec && one.tv_nsec == another.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
           same(changed, other.changed);
}

std::optional<ShippedFirmwareVersions::FileIdentity> ShippedFirmwareVersions::identityOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}
