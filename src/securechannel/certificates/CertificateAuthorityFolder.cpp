/*
 * Brings the authority folder into a known state before it is read, with all the work on it done
 * while one lock file is held. The data folder is made first because the lock file lies in it;
 * then leftovers are removed, modes are narrowed, and a new authority is created if no file of one
 * is found. Problems with leftovers or modes are only logged, while a missing data folder, a lock
 * that cannot be had or a failed creation ends the preparation with an error.
 */
#include "securechannel/certificates/CertificateAuthorityFolder.h"

#include "foundation/logging/Logger.h"
#include "securechannel/certificates/CACertificates.h"
#include "securechannel/certificates/CertificateAuthorityBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The permission bits as a mode on disk.
mode_t modeOf(QFileDevice::Permissions permissions)
{
    // Only the three owner bits are translated, so any group or other flag passed in would be
    // dropped. folderPermissions becomes 0700 and filePermissions 0600.
    mode_t mode = 0;
    for (const auto& [permission, bit] :
         {std::pair{QFileDevice::ReadOwner, S_IRUSR}, std::pair{QFileDevice::WriteOwner, S_IWUSR},
          std::pair{QFileDevice::ExeOwner, S_IXUSR}}) {
        if (permissions.testFlag(permission)) {
            mode |= bit;
        }
    }
    return mode;
}

QString octal(mode_t mode)
{
    // Pads to three octal digits after the leading zero: mode 0600 gives "0600", and mode 0 gives
    // "0000".
    return QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
}

// Takes away every permission beyond `allowed` from what exists at the path; a symbolic link is left alone, as its
// target may be anybody's.
void tighten(const QString& path, QFileDevice::Permissions allowed)
{
    // lstat() reports on a link itself instead of following it, which is what makes the link test
    // possible. A path that does not exist also returns quietly, as happens before the authority
    // is first made.
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode)) {
        return;
    }
    // st_mode also holds the file type, which has to be masked out before modes are compared.
    const mode_t mode = status.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO);
    // The intersection can only take bits away: 0644 against 0600 gives 0600, while a stricter
    // 0400 stays 0400 and is not widened.
    const mode_t tightened = mode & modeOf(allowed);
    if (mode == tightened) {
        return;
    }
    if (::chmod(name.constData(), tightened) != 0) {
        LD_LOG(Error, Certificates,
               QStringLiteral("'%1' has mode %2, which allows more than %3, and could not be tightened: %4")
                   .arg(path, octal(mode), octal(modeOf(allowed)), QString::fromUtf8(std::strerror(errno))));
        return;
    }
    LD_LOG(Error, Certificates,
           QStringLiteral("'%1' had mode %2, which allows more than %3; tightened to %4")
               .arg(path, octal(mode), octal(modeOf(allowed)), octal(tightened)));
}

// A creation that ended before its rename, by a crash or a kill, leaves its staging folder; under the lock no
// creation is running, so every one found is left over.
void removeStagingFolders(const QDir& dataFolder, const QString& certificatesDirectoryName)
{
    const QString prefix = CertificateAuthorityBuilder::stagingPrefix(certificatesDirectoryName);
    // Hidden is needed because the staging prefix starts with a dot. NoSymLinks keeps links out of
    // the recursive removal below.
    const QFileInfoList entries =
        dataFolder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Prefix and exact length must both match. With the prefix ".certs-" of seven characters
        // only names of thirteen qualify, so ".certs-old" is kept.
        if (!entry.fileName().startsWith(prefix) ||
            entry.fileName().size() != prefix.size() + CertificateAuthorityBuilder::stagingSuffixLength) {
            continue;
        }
        if (QDir(entry.filePath()).removeRecursively()) {
            LD_LOG(Info, Certificates,
                   QStringLiteral("removed '%1', left by an interrupted creation of the certificate authority")
                       .arg(entry.filePath()));
        } else {
            LD_LOG(Error, Certificates,
                   QStringLiteral("could not remove '%1', left by an interrupted creation of the certificate authority")
                       .arg(entry.filePath()));
        }
    }
}

std::optional<CertificateError> ensureDataFolder(const QString& dataFolder)
{
    // An existing folder is taken as it is, and its permissions are not changed.
    if (QFileInfo(dataFolder).isDir()) {
        return std::nullopt;
    }
    const QFileInfo info(dataFolder);
    // mkpath() makes the missing parents with default permissions; only the last folder is made
    // with the owner-only ones.
    if (!QDir().mkpath(info.absolutePath()) ||
        !QDir().mkdir(dataFolder, CertificateAuthorityBuilder::folderPermissions)) {
        return CertificateError::authority(QStringLiteral("could not create the folder '%1'").arg(dataFolder));
    }
    return std::nullopt;
}

} // namespace

std::optional<CertificateError> CertificateAuthorityFolder::prepare(const QString& dataFolder,
                                                                    const QString& certificatesDirectoryName)
{
    if (std::optional<CertificateError> error = ensureDataFolder(dataFolder)) {
        return error;
    }
    const QDir data(dataFolder);
    // The lock is released when this object goes out of scope, so it also covers the creation at
    // the end.
    QLockFile lock(data.filePath(QStringLiteral(".%1.lock").arg(certificatesDirectoryName)));
    if (!lock.tryLock(lockWait)) {
        return CertificateError::authority(
            QStringLiteral("could not lock '%1' to ready the certificate authority").arg(dataFolder));
    }
    // This must stay after the lock is taken: without it, the staging folder of a creation running
    // in another process could be deleted.
    removeStagingFolders(data, certificatesDirectoryName);

    const QDir folder(data.filePath(certificatesDirectoryName));
    const std::array<QString, 3> files = CACertificates::resourceNames();
    tighten(folder.path(), CertificateAuthorityBuilder::folderPermissions);
    for (const QString& name : files) {
        tighten(folder.filePath(CACertificates::fileName(name)), CertificateAuthorityBuilder::filePermissions);
    }
    // One existing file is enough to prevent creation. A partial set is neither completed nor
    // replaced here, so a key that is already present is never overwritten by this function.
    const bool noneExists = std::none_of(files.begin(), files.end(), [&folder](const QString& name) {
        return QFileInfo::exists(folder.filePath(CACertificates::fileName(name)));
    });
    if (noneExists) {
        return CertificateAuthorityBuilder::create(dataFolder, certificatesDirectoryName);
    }
    return std::nullopt;
}
