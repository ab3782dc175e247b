#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One scene script file and the include files evaluated before it, in order.
struct SceneScriptSource final {
    QString path;
    QStringList includes;
};

// Finds the scene scripts: those shipped in the program's "javascript-scenes" folder, then the user's own in the
// user folder and its subfolders. A name ending in ".inc.js" is an include file, any other ".js" a scene script;
// each folder's files are taken in name order. The program's scripts see only the program's include files; the
// user's scripts see those and the user's include files.
//
// The user folder is the user's alone: it is created 0700, and is not used at all when it is not a folder owned by
// the user and closed to others. Inside it, files that lead out of it through a symbolic link, are not owned by
// the user or may be written by others are skipped with a log line.
class SceneScriptFolders final {
public:
    SceneScriptFolders() = delete;

    // The scripts to load, the program's first. An empty user folder path: no user scripts.
    static QList<SceneScriptSource> find(const QString& bundleFolder, const QString& userFolder);

    // $XDG_DATA_HOME/Lumidock/Scenes, or nothing when there is no data folder.
    static QString defaultUserFolder();

private:
    struct Files {
        QStringList scenes;
        QStringList includes;
    };
    static Files bundleFiles(const QString& folder);
    static Files userFiles(const QString& folder);
    static bool preparePrivateFolder(const QString& folder);
    static bool isTrustedFile(const QString& folder, const QString& path);
};
