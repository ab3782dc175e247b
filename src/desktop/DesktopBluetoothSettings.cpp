#include "desktop/DesktopBluetoothSettings.h"

#include "foundation/logging/Logger.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct Known {
    // As the desktop names itself, compared without regard to case.
    const char* desktop;
    const char* program;
    const char* page;
};

// Each desktop's settings program opened at its Bluetooth page; the first installed one of a desktop serves.
constexpr Known known[] = {
    {"GNOME", "gnome-control-center", "bluetooth"},   {"Unity", "gnome-control-center", "bluetooth"},
    {"Budgie", "budgie-control-center", "bluetooth"}, {"Budgie", "gnome-control-center", "bluetooth"},
    {"KDE", "systemsettings", "kcm_bluetooth"},       {"KDE", "systemsettings5", "kcm_bluetooth"},
    {"X-Cinnamon", "cinnamon-settings", "bluetooth"}, {"Cinnamon", "cinnamon-settings", "bluetooth"},
};

// Desktops without a Bluetooth page of their own (XFCE, MATE, LXQt and others) use this manager.
const QString genericManager = QStringLiteral("blueman-manager");

} // namespace

std::optional<DesktopBluetoothSettings::Command> DesktopBluetoothSettings::command(const QString& currentDesktop,
                                                                                   const ProgramFinder& find)
{
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        for (const Known& entry : known) {
            if (name.compare(QLatin1String(entry.desktop), Qt::CaseInsensitive) != 0) {
                continue;
            }
            const QString program = find(QLatin1String(entry.program));
            if (!program.isEmpty()) {
                return Command{program, {QLatin1String(entry.page)}};
            }
        }
    }
    const QString manager = find(genericManager);
    if (manager.isEmpty()) {
        return std::nullopt;
    }
    return Command{manager, {}};
}

std::optional<DesktopBluetoothSettings::Command> DesktopBluetoothSettings::forThisSession()
{
    return command(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                   [](const QString& name) { return QStandardPaths::findExecutable(name); });
}

bool DesktopBluetoothSettings::open(const Command& command)
{
    if (QProcess::startDetached(command.program, command.arguments)) {
        return true;
    }
    LD_LOG(Error, UserInterface, QStringLiteral("could not start %1 for the Bluetooth settings").arg(command.program));
    return false;
}
