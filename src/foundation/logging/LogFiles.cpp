/*
 * Finds the log folder, shifts the numbered files up by one and opens number 0. Rotation obtains
 * the folder through directory(), which may create it, whereas openCurrent() expects an existing
 * one. Rotation has to come before opening for a fresh file, since opening appends to whatever
 * bears the current name.
 */
#include "foundation/logging/LogFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

#include <filesystem>
#include <system_error>

namespace {

// $XDG_STATE_HOME when it is an absolute path (relative values are invalid and ignored), else ~/.local/state.
std::optional<QString> stateHome()
{
    // An unset variable reads as an empty text, which is not an absolute path, so it falls through
    // like a relative one.
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(xdg)) {
        return xdg;
    }
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) {
        return home + QStringLiteral("/.local/state");
    }
    return std::nullopt;
}

} // namespace

QString LogFiles::baseName()
{
    return QCoreApplication::applicationName().remove(QLatin1Char(' '));
}

QString LogFiles::fileName(int index)
{
    return baseName() + QString::number(index) + QStringLiteral(".log");
}

std::optional<QString> LogFiles::directory(const FailureReporter& report)
{
    const std::optional<QString> base = stateHome();
    if (!base) {
        report(QStringLiteral("could not get base dir for logging"));
        return std::nullopt;
    }
    const QString folder = *base + QLatin1Char('/') + baseName();
    // A folder that already exists is returned as it is, with its permissions untouched.
    if (QFileInfo(folder).isDir()) {
        return folder;
    }
    const std::filesystem::path path(folder.toStdString());
    std::error_code error;
    // Creates missing parents too, but the permissions below are set on the last folder alone.
    std::filesystem::create_directories(path, error);
    if (!error) {
        // The lines name the user's lights and networks: keep them to the user.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
    }
    // Both calls above share this error object, so a failed permission change is also reported and
    // gives no folder.
    if (error) {
        report(QStringLiteral("could not create log folder in library dir: %1")
                   .arg(QString::fromStdString(error.message())));
        return std::nullopt;
    }
    return folder;
}

void LogFiles::rotate(const FailureReporter& report)
{
    const std::optional<QString> folder = directory(report);
    if (!folder) {
        return;
    }
    const QDir dir(*folder);
    const QString oldest = dir.filePath(fileName(fileCount - 1));
    if (QFileInfo::exists(oldest)) {
        QFile file(oldest);
        if (!file.remove()) {
            report(QStringLiteral("could not delete old log file at %1: %2").arg(oldest, file.errorString()));
        }
    }
    // Highest number first, so each target has just been vacated: 8 moves to 9, then 7 to 8, and
    // at last 0 to 1, which frees the current name.
    for (int index = fileCount - 2; index >= 0; --index) {
        const QString from = dir.filePath(fileName(index));
        if (!QFileInfo::exists(from)) {
            continue;
        }
        const QString to = dir.filePath(fileName(index + 1));
        QFile file(from);
        if (!file.rename(to)) {
            report(QStringLiteral("could not rename old log file at %1 to %2: %3").arg(from, to, file.errorString()));
        }
    }
}

// The caller owns the returned descriptor and has to close it. O_CLOEXEC keeps it from programs
// started by exec, and the umask may narrow the mode given here.
int LogFiles::openCurrent(const QString& directory)
{
    const QByteArray path = QFile::encodeName(QDir(directory).filePath(fileName(0)));
    // O_APPEND keeps every write at the end, as one positioning at open would, and survives another writer.
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}
