/*
 * Creates or narrows the folder first and the settings file second, stopping with a logged error
 * at the first step that fails.
 */
#include "foundation/config/SettingsFolder.h"

#include "foundation/logging/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool SettingsFolder::preparePrivate(const QString& settingsFilePath)
{
    const QString folder = QFileInfo(settingsFilePath).absolutePath();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        LD_LOG(Error, General, QStringLiteral("could not make the settings folder %1 private").arg(folder));
        return false;
    }
    // Made here rather than by the store, which would create it readable by everyone.
    const int file = ::open(QFile::encodeName(settingsFilePath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        ::close(file);
    }
    if (file < 0 || !QFile::setPermissions(settingsFilePath, QFile::ReadOwner | QFile::WriteOwner)) {
        LD_LOG(Error, General, QStringLiteral("could not make the settings file %1 private").arg(settingsFilePath));
        return false;
    }
    return true;
}
