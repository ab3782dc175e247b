#pragma once

#include <QDBusConnection>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// Keeps one copy of the program running per user session. The first copy owns the session-bus name of the
// application's identifier and serves a Reopen method on it; a later copy finds the name taken, calls Reopen on the
// owner (so the running copy comes forward) and is told to quit: it never shows a dialog of its own, since nobody
// may be there to dismiss it. Without a session bus (a container, a bare console) a lock file in the runtime folder
// still keeps a second copy from running, though it cannot ask the first to reopen.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Outcome {
        // This copy is the only one; it keeps the name (or the lock) until it is destroyed.
        OnlyInstance,
        // Another copy runs (and was asked to reopen where a bus carries the request); this one must quit.
        AnotherInstanceRuns,
    };

    // The application's identifier: the bus name and the lock file's name.
    static QString applicationIdentifier();

    // Works on the given session bus (QDBusConnection::sessionBus() in the program; a private bus in tests).
    explicit SingleInstance(const QDBusConnection& sessionBus, QString identifier = applicationIdentifier(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, else the lock file. Called once, before this copy touches anything another copy owns (log
    // files, settings, lights). Asking a running copy to reopen waits at most a few seconds for its answer.
    Outcome claim();

    // Whether a copy of the program with the identifier runs, for the launcher: the name has an owner, or, without
    // a session bus, the lock file is held by a live process.
    static bool isRunning(const QDBusConnection& sessionBus, const QString& identifier = applicationIdentifier());

    // The bus object path and interface that carry Reopen.
    static QString objectPath(const QString& identifier);
    static QString interfaceName(const QString& identifier);

signals:
    // A later copy was started and asked this one to come forward.
    void reopenRequested();

private:
    static QString lockFilePath(const QString& identifier);
    Outcome claimLockFile();

    QDBusConnection m_bus;
    QString m_identifier;
    std::unique_ptr<QLockFile> m_lockFile;
    bool m_ownsName = false;
};
