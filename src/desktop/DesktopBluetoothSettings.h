#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where the user switches Bluetooth on or allows it: the Bluetooth page of the desktop's own settings program, or,
// on a desktop without one, the desktop-independent Bluetooth manager. The desktop names itself in
// XDG_CURRENT_DESKTOP, a colon-separated list of names, the most specific first. A program that is not installed is
// never offered: without one there is nothing to open.
class DesktopBluetoothSettings final {
public:
    DesktopBluetoothSettings() = delete;

    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };

    // The full path of an installed program, empty when there is none (QStandardPaths::findExecutable).
    using ProgramFinder = std::function<QString(const QString& name)>;

    // The command for the desktop's names, the first known name deciding, else the generic manager; none when
    // neither is installed.
    static std::optional<Command> command(const QString& currentDesktop, const ProgramFinder& find);

    // The command for this session's desktop, from its environment and the programs installed.
    static std::optional<Command> forThisSession();

    // Starts the command on its own, not waiting for it; false (logged) when it cannot be started.
    static bool open(const Command& command);
};
