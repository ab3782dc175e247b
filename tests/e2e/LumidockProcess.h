#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The real lumidock program run as a child process with a home of its own: fresh XDG config, data, state, cache and
// runtime folders in a temporary folder, so it reads only the preferences given here and writes its log file where the
// caller can read it. It inherits the caller's environment otherwise (a test inside the private namespaces passes
// on its avahi-daemon), and draws offscreen.
class LumidockProcess final {
public:
    // The program built beside the tests, or another build of it (a benchmark's own launch of the program's code).
    explicit LumidockProcess(QString program = programPath());
    ~LumidockProcess();
    LumidockProcess(const LumidockProcess&) = delete;
    LumidockProcess& operator=(const LumidockProcess&) = delete;
    LumidockProcess(LumidockProcess&&) = delete;
    LumidockProcess& operator=(LumidockProcess&&) = delete;

    // The program built beside the tests.
    static QString programPath();

    // Starts the program with this soft and hard limit of open descriptors (as a desktop session with the usual
    // limit of 1,024 would), so it cannot raise it. Call before start().
    void setOpenFileLimit(int limit) { m_openFileLimit = limit; }
    // Gives the program this environment variable (such as a deployment value of its configuration), or takes the
    // inherited one away when there is no value. Applies from the next start().
    void setEnvironmentValue(const QString& name, const std::optional<QString>& value);

    // Writes the preferences into the program's settings file and starts it; false (see errorString()) when it does
    // not start. After the program ended it may start again, in the same home (its stored data kept).
    bool start(const QVariantMap& preferences = {});
    qint64 processId() const;
    bool isRunning() const;
    // The exit code of a program that ended by itself; none while it runs or when it crashed.
    std::optional<int> exitCode() const;

    // Sends SIGTERM and waits for the end, running the caller's event loop; the exit code of a normal exit, none when
    // the program crashed or did not end in time (it is then killed).
    std::optional<int> terminate(std::chrono::milliseconds timeout);
    // Waits for the program to end by itself, running the caller's event loop; the exit code of a normal exit, none
    // (see errorString()) when it crashed or still runs after the timeout (it is left running).
    std::optional<int> waitForEnd(std::chrono::milliseconds timeout);
    // Starts the program a second time in the same home and environment, as a person who starts it again from the
    // desktop's menu, and waits until that copy ends; its exit code, none (see errorString()) when it crashed or did
    // not end in time (it is then killed).
    std::optional<int> runAnotherCopy(std::chrono::milliseconds timeout);

    // The temporary home, which holds the XDG folders "config", "data", "state", "cache" and "runtime".
    QString homePath() const { return m_home.path(); }
    // The current log file, "<state>/Lumidock/Lumidock0.log".
    QString logFilePath() const;
    // Its text now (the program writes it from a thread of its own, so a line may arrive late).
    QString logText() const;
    // What the program wrote to standard output and standard error so far.
    QString output() const;
    QString errorString() const { return m_error; }

    // What /proc tells of the running program; nothing when it is unreadable. User plus system time in seconds.
    std::optional<double> cpuSeconds() const;
    std::optional<qint64> residentBytes() const;
    std::optional<int> threadCount() const;

private:
    // A field of /proc/<pid>/status, such as "VmRSS" or "Threads", as a number (its first word).
    std::optional<qint64> statusField(const QByteArray& name) const;

    const QString m_program;
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_error;
    std::optional<int> m_openFileLimit;
    QMap<QString, std::optional<QString>> m_environment;
};
