#pragma once

#include <QObject>
#include <QString>

class TerminationSignals;

// The application delegate: owns the program's launch sequence and its termination. Created right after the
// application object; its creation rotates the log files before any line is logged.
class AppDelegate final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    // The application's identifier: the subsystem of every journal entry.
    static QString identifier();

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Logs the start-up line, installs the user defaults over the user's configuration file and registers the
    // shipped defaults.
    void applicationDidFinishLaunching();

    // Runs once when the event loop is about to end (quit, SIGTERM, SIGINT): logs, then closes the log file behind
    // every line before it and waits (bounded) until that is done.
    void applicationWillTerminate();

    // Registers the property list at the path (the shipped ":/Defaults.plist" by default) as the registered
    // defaults of the standard user defaults. A missing, unreadable or malformed list, or one that is not a
    // dictionary, ends the program with "could not load default preferences": without it no key has a value.
    static void registerDefaultPreferences(const QString& resourcePath = defaultsResourcePath());
    static QString defaultsResourcePath();

private:
    TerminationSignals* m_terminationSignals;
    bool m_terminated = false;
};
