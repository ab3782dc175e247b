/*
 * Checks which program is chosen to show Bluetooth settings and whether starting it is reported
 * truthfully. The choice depends on the desktop's name and on a finder function that says which
 * programs are installed, so the cases need no real desktop. Starting is tested separately with
 * real paths.
 */
#include "desktop/DesktopBluetoothSettings.h"

#include "tests/support/QStringPrinting.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Command = DesktopBluetoothSettings::Command;

// Finds only the installed programs, under /usr/bin.
DesktopBluetoothSettings::ProgramFinder installed(const QStringList& programs)
{
    // The list is captured by value because the finder outlives this call's reference parameter. A
    // null QString means the program is not installed.
    return [programs](const QString& name) {
        return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
}

TEST(DesktopBluetoothSettingsTest, TheDesktopsOwnBluetoothPageElseTheGenericManager)
{
    struct Case {
        const char* desktop;
        std::vector<const char*> programs;
        // Program and page; none: nothing to open.
        std::optional<std::pair<const char*, const char*>> expected;
    };
    // Another desktop's settings program is no substitute: XFCE with only gnome-control-center
    // installed gives nothing, while an unnamed desktop with blueman-manager still gets the
    // manager.
    const std::vector<Case> cases{
        {"GNOME", {"gnome-control-center", "blueman-manager"}, {{"gnome-control-center", "bluetooth"}}},
        // The most specific name first; names in any case.
        {"ubuntu:GNOME", {"gnome-control-center"}, {{"gnome-control-center", "bluetooth"}}},
        {"kde", {"systemsettings5"}, {{"systemsettings5", "kcm_bluetooth"}}},
        {"X-Cinnamon", {"cinnamon-settings"}, {{"cinnamon-settings", "bluetooth"}}},
        {"XFCE", {"blueman-manager"}, {{"blueman-manager", nullptr}}},
        // A desktop whose settings program is missing falls back to the manager.
        {"GNOME", {"blueman-manager"}, {{"blueman-manager", nullptr}}},
        {"", {"blueman-manager"}, {{"blueman-manager", nullptr}}},
        {"GNOME", {}, std::nullopt},
        {"XFCE", {"gnome-control-center"}, std::nullopt},
    };
    for (const Case& test : cases) {
        QStringList programs;
        for (const char* program : test.programs) {
            programs.append(QString::fromLatin1(program));
        }
        std::optional<Command> expected;
        if (test.expected) {
            // A null page becomes an empty argument list, as for blueman-manager, which is started
            // without arguments. The path carries the /usr/bin/ prefix because the command holds
            // what the finder returned, not the bare name.
            const auto [program, page] = *test.expected;
            expected = Command{QStringLiteral("/usr/bin/") + QString::fromLatin1(program),
                               page != nullptr ? QStringList{QString::fromLatin1(page)} : QStringList{}};
        }
        const std::optional<Command> found =
            DesktopBluetoothSettings::command(QString::fromLatin1(test.desktop), installed(programs));
        EXPECT_EQ(found, expected) << test.desktop << " with " << programs.join(u' ').toStdString() << ": "
                                   << (found ? found->program.toStdString() : std::string("nothing"));
    }
}

TEST(DesktopBluetoothSettingsTest, AProgramThatCannotStartIsReportedAsSuch)
{
    EXPECT_FALSE(DesktopBluetoothSettings::open({QStringLiteral("/nonexistent/settings"), {}}));
    // /bin/true ignores its arguments and exits at once, so this shows a successful start without
    // opening a window.
    EXPECT_TRUE(DesktopBluetoothSettings::open({QStringLiteral("/bin/true"), {QStringLiteral("bluetooth")}}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
