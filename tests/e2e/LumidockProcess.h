#pragma once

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
    LumidockProcess();
    ~LumidockProcess();
    LumidockProcess(const LumidockProcess&) = delete;
    LumidockProcess& operator=(const LumidockProcess&) = delete;
    LumidockProcess(LumidockProcess&&) = delete;
    LumidockProcess& operator=(LumidockProcess&&) = delete;

    // The program built beside the tests.
    static QString programPath();

    // Writes the preferences into the program's settings file and starts it; false (see errorString()) when it does
    // not start.
    bool start(const QVariantMap& preferences = {});
    qint64 processId() const;
    bool isRunning() const;

    // Sends SIGTERM and waits for the end; the exit code of a normal exit, none when the program crashed or did not
    // end in time (it is then killed).
    std::optional<int> terminate(std::chrono::milliseconds timeout);

    // The current log file, "<state>/Lumidock/Lumidock0.log".
    QString logFilePath() const;
    // Its text now (the program writes it from a thread of its own, so a line may arrive late).
    QString logText() const;
    // What the program wrote to standard output and standard error so far.
    QString output() const;
    QString errorString() const { return m_error; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_error;
};
