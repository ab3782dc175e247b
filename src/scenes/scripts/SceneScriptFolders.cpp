/*
 * Turns the two scene folders into an ordered list of scripts, each with the include files to
 * evaluate before it. find() lists the program's folder flat; a user folder is walked with its
 * subfolders, once preparePrivateFolder() has accepted it, and each script in it must then pass
 * isTrustedFile(). A refusal by either check costs a log line and leaves out that folder or file,
 * while the rest of the list stands.
 */
#include "scenes/scripts/SceneScriptFolders.h"

#include "foundation/logging/Logger.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Qt maps the Owner and User flags to the same Unix bits when it sets a mode, so together they
// give 0700.
constexpr QFileDevice::Permissions privateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                   QFileDevice::WriteUser | QFileDevice::ExeUser;

void logSkipped(const QString& message)
{
    public_os_log(LogCategory::General, LogLevel::Error, message);
}

bool isInclude(const QString& name)
{
    return name.endsWith(QStringLiteral(".inc.js"));
}

// A file of mode 0664 or a folder of 0775 counts as writable by others; 0644 and 0755 do not,
// since reading is allowed.
bool writableByOthers(const QFileInfo& info)
{
    return (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0;
}

} // namespace

QList<SceneScriptSource> SceneScriptFolders::find(const QString& bundleFolder, const QString& userFolder)
{
    const Files bundle = bundleFiles(bundleFolder);
    const Files user = userFolder.isEmpty() ? Files{} : userFiles(userFolder);
    QList<SceneScriptSource> sources;
    for (const QString& path : bundle.scenes) {
        sources.append({path, bundle.includes});
    }
    for (const QString& path : user.scenes) {
        // The program's includes come first, so a user include can build on what they define.
        sources.append({path, bundle.includes + user.includes});
    }
    return sources;
}

QString SceneScriptFolders::defaultUserFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without this test an empty data path would give "Lumidock/Scenes" relative to the working
    // directory.
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Lumidock/Scenes"));
}

SceneScriptFolders::Files SceneScriptFolders::bundleFiles(const QString& folder)
{
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name)) {
        (isInclude(name) ? files.includes : files.scenes).append(dir.filePath(name));
    }
    return files;
}

SceneScriptFolders::Files SceneScriptFolders::userFiles(const QString& folder)
{
    Files files;
    if (!preparePrivateFolder(folder)) {
        return files;
    }
    QStringList relativePaths;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    const QDir root(folder);
    while (walk.hasNext()) {
        relativePaths.append(root.relativeFilePath(walk.next()));
    }
    // The walk gives no fixed order. Sorting whole relative paths makes the load order repeatable:
    // "a.js" comes before "a/b.js", because '.' sorts before '/'.
    relativePaths.sort();
    for (const QString& relative : relativePaths) {
        if (!relative.endsWith(QStringLiteral(".js")) || !isTrustedFile(folder, root.filePath(relative))) {
            continue;
        }
        (isInclude(relative) ? files.includes : files.scenes).append(root.filePath(relative));
    }
    return files;
}

bool SceneScriptFolders::preparePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        logSkipped(QStringLiteral("Cannot create directory at %1 because plain file exists").arg(folder));
        return false;
    }
    if (!info.exists()) {
        if (!QDir().mkpath(folder)) {
            logSkipped(QStringLiteral("Cannot create directory at %1: %2").arg(folder, QStringLiteral("mkdir failed")));
            return false;
        }
        // mkpath() leaves the mode to the umask; with 002 the folder would be 0775 and fail the
        // check below. The parent folder gets the same mode, but only when the scenes folder was
        // just made: an existing folder keeps its mode.
        QFile::setPermissions(folder, privateFolder);
        QFile::setPermissions(QFileInfo(folder).path(), privateFolder);
    }
    // Scripts run with the user's rights: a folder that someone else may fill is no source of them.
    const QFileInfo made(folder);
    // The info is read anew because the first one may hold the state from before the folder was
    // made. The link test looks at the path itself, owner and mode at what it leads to.
    if (made.isSymLink() || made.ownerId() != ::geteuid() || writableByOthers(made)) {
        logSkipped(QStringLiteral("no user scene scripts: %1 is not a folder of the user's alone").arg(folder));
        return false;
    }
    return true;
}

bool SceneScriptFolders::isTrustedFile(const QString& folder, const QString& path)
{
    // The closing slash keeps a sibling out: "/d/ScenesOld/x.js" starts with "/d/Scenes" but not
    // with "/d/Scenes/".
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QFileInfo info(path);
    const QFileInfo target(info.canonicalFilePath());
    // A dangling link has an empty canonical path, which cannot start with the root, so it is
    // skipped here as well.
    if (!target.canonicalFilePath().startsWith(root)) {
        logSkipped(QStringLiteral("skipped scene script %1: it leads out of the scenes folder").arg(path));
        return false;
    }
    if (target.ownerId() != ::geteuid() || writableByOthers(target)) {
        logSkipped(QStringLiteral("skipped scene script %1: not the user's alone").arg(path));
        return false;
    }
    return true;
}
