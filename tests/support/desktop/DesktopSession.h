#pragma once

#include "tests/support/dbus/PrivateBus.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

// A desktop of the test's own, as a person's session has it, for driving real programs through their windows and
// their accessibility interface: an X server without a screen (Xvfb, on a display number of its own, so that
// sessions run side by side), a private session bus, the AT-SPI accessibility bus with its registry (at-spi2-core)
// and a window manager (openbox). Programs started with its variables draw on this display and register their
// accessibility trees on this bus; nothing reaches the machine's own session.
//
// Everything it started is stopped when it goes, in reverse order, by process id.
class DesktopSession final {
public:
    // The screen of a session's display unless the session is given another size.
    static constexpr QSize screenSize{1280, 1024};

    explicit DesktopSession(QSize screen = screenSize);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the parts in order, each waited for until it serves; false (see errorString()) at the first that does
    // not. Only a display or an accessibility bus that cannot start (a program missing, a server refused) makes a
    // test skip: isUnavailable() then. A part that started but never served is a failure: a skip would hide it.
    bool start();
    bool isRunning() const { return m_running; }
    bool isUnavailable() const { return m_unavailable; }
    // Why it did not start, or why the last tool failed.
    QString errorString() const { return m_error; }

    // ":N".
    QString display() const { return m_display; }
    QString accessibilityBusAddress() const { return m_accessibilityBus; }
    // What a program of this desktop needs in its environment (an unset value: the variable taken away): the
    // display, the session bus, the X11 platform of Qt.
    QMap<QString, std::optional<QString>> variables() const;
    // A connection of the test's own to the session bus, as another program of the desktop has (a notification
    // server); the same one for the same name. Closed when the session goes.
    QDBusConnection connectSessionBus(const QString& name);

    // Starts a program of the desktop (a tray host) that it stops with the rest, its output in the session's folder
    // under the name; null with errorString() set when it does not start.
    QProcess* startProgram(const QString& name, const QString& program, const QStringList& arguments);
    // Stops a program it started, by its process id.
    void stopProgram(QProcess* process);
    // What a program it started wrote so far.
    QString programOutput(const QString& name) const;

    // Ends the registry, writing its stack to the test's output, and starts it anew: for a registry that stopped
    // answering. False (see errorString()) when the new one does not serve.
    bool restartRegistry();

    // Runs a short tool of the desktop (xdotool, xprop) to its end; its standard output, or nothing (with
    // errorString() set) when it failed or did not end in time.
    std::optional<QString> runTool(const QString& program, const QStringList& arguments);

private:
    bool startDisplay();
    bool startAccessibilityBus();
    bool startRegistry();
    void stopRegistry(const QString& why);
    // Whether the registry has taken its name on the accessibility bus and answers a question, each within
    // registryLimit.
    bool registryServes();
    // The backtrace of every thread of a program it started, from gdb; nothing (with errorString() set) without it.
    std::optional<QString> stackOf(const QProcess& process);
    bool startWindowManager();
    // Whether the window manager answers requests, asked until it does within startLimit.
    bool windowManagerAnswers();
    // The desktop shown, as the window manager says; nothing when it does not say.
    std::optional<int> currentDesktop();
    QProcessEnvironment environment() const;
    bool fail(const QString& error, bool unavailable = false);

    QSize m_screen;
    QTemporaryDir m_folder;
    // Held while the desktop lives: no other test desktop takes its display number.
    std::unique_ptr<QFile> m_displayLock;
    // The X server outlives the bus and the programs on it.
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<PrivateBus> m_sessionBus;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    QProcess* m_registry = nullptr;
    QString m_display;
    QString m_accessibilityBus;
    QString m_error;
    bool m_running = false;
    bool m_unavailable = false;
};
