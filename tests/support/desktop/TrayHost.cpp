/*
 * Runs trayer in the session and finds windows by running xdotool and reading its text output.
 * start() has to succeed first; iconGeometry() then looks up the panel anew at each call, reads
 * its rectangle, and picks the process's window that lies inside it. It does not wait, so a caller
 * whose program has yet to show its icon has to ask again.
 */
#include "tests/support/desktop/TrayHost.h"

#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QMap>
#include <QProcess>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A tray started while the sanitizer build's tests keep every core busy took over 15 s to be seen: each look for
// its panel runs xdotool, which can itself take seconds then.
constexpr auto trayLimit = 45s;
const QString xdotool = QStringLiteral("xdotool");

// No output gives no lines, so a tool run without a result reads the same as a search that found
// nothing.
QStringList lines(const std::optional<QString>& output)
{
    return output ? output->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

} // namespace

TrayHost::TrayHost(DesktopSession& session) : m_session(session) {}

TrayHost::~TrayHost()
{
    if (m_tray != nullptr) {
        m_session.stopProgram(m_tray);
    }
}

bool TrayHost::start()
{
    m_tray = m_session.startProgram(QStringLiteral("trayer"), QStringLiteral("trayer"),
                                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                     QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                                     QStringLiteral("true")});
    if (m_tray == nullptr) {
        m_error = m_session.errorString();
        return false;
    }
    // The panel shows once the tray has taken the desktop's tray selection.
    if (!waitUntil([this] { return panel().has_value(); }, trayLimit)) {
        m_error = QStringLiteral("trayer showed no tray: %1").arg(m_session.programOutput(QStringLiteral("trayer")));
        return false;
    }
    return true;
}

std::optional<QString> TrayHost::panel()
{
    // The name is matched whole, so "panel2" would not count; of several matches the first is
    // taken.
    const QStringList windows =
        lines(m_session.runTool(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--classname"), QStringLiteral("^panel$")}));
    return windows.isEmpty() ? std::nullopt : std::optional(windows.constFirst());
}

std::optional<QRect> TrayHost::windowGeometry(const QString& window)
{
    // Each line is split at its first equals sign, so "WIDTH=24" is stored as 24 under WIDTH; text
    // that is not a number is stored as 0.
    QMap<QString, int> values;
    for (const QString& line :
         lines(m_session.runTool(xdotool, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}))) {
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    }
    // Without this check, a window xdotool could not measure would pass for an empty rectangle at
    // 0,0 instead of giving nothing.
    if (!values.contains(QStringLiteral("WIDTH"))) {
        return std::nullopt;
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

std::optional<QRect> TrayHost::iconGeometry(qint64 processId)
{
    const std::optional<QString> panelWindow = panel();
    const std::optional<QRect> panelGeometry = panelWindow ? windowGeometry(*panelWindow) : std::nullopt;
    if (!panelGeometry) {
        return std::nullopt;
    }
    // The icon is the program's window that the tray embedded in its panel.
    for (const QString& window : lines(m_session.runTool(
             xdotool, {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(processId)}))) {
        // With a panel of 120 by 24 at 1800,0, a window of 24 by 24 at 1824,0 lies inside and is
        // the icon, while a main window of 800 by 600 does not fit. Windows without an area are
        // passed over.
        const std::optional<QRect> geometry = windowGeometry(window);
        if (geometry && !geometry->isEmpty() && panelGeometry->contains(*geometry)) {
            return geometry;
        }
    }
    return std::nullopt;
}
