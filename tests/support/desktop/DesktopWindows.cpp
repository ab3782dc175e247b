/*
 * Each question about a window is put to a command-line tool run through the session, and the
 * answer is parsed from the text it prints. A window travels between the methods as the id text
 * that the search printed: the find methods yield it, the others take it back as an argument.
 * Nothing is cached, so an answer holds for the moment of the call. When a tool fails, the result
 * is empty or false and the session's errorString() has the reason. The session keeps the event
 * loop running while it waits for a tool, so handlers of the test can run inside these calls.
 */
#include "tests/support/desktop/DesktopWindows.h"

#include "tests/support/desktop/DesktopSession.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString xdotoolTool = QStringLiteral("xdotool");

// The number after the label in xwininfo's report ("  Absolute upper-left X:  12").
std::optional<int> reportedNumber(const QString& report, const QString& label)
{
    // The anchor with the multiline option ties the label to the start of a line, so "Width" is
    // not found inside another label. The sign is optional because a window partly off the screen
    // has negative coordinates.
    const QRegularExpression pattern(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(QRegularExpression::escape(label)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(report);
    return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
}

} // namespace

DesktopWindows::DesktopWindows(DesktopSession& session) : m_session(session) {}

std::optional<QRect> DesktopWindows::screen()
{
    const std::optional<QString> size = m_session.runTool(xdotoolTool, {QStringLiteral("getdisplaygeometry")});
    // "1280 1024" with its line end becomes two values; a failed tool leaves an empty list, which
    // the size check turns away.
    const QStringList values = size ? size->simplified().split(QLatin1Char(' ')) : QStringList();
    if (values.size() != 2) {
        return std::nullopt;
    }
    return QRect(0, 0, values.at(0).toInt(), values.at(1).toInt());
}

std::optional<QString> DesktopWindows::find(qint64 processId, const QString& title)
{
    return findWith(processId, title, false);
}

std::optional<QString> DesktopWindows::findPopup(qint64 processId, const QString& title)
{
    return findWith(processId, title, true);
}

std::optional<QString> DesktopWindows::findWith(qint64 processId, const QString& title, bool popup)
{
    // xdotool reads the name as a regular expression, so the title is escaped and anchored: the
    // pattern for "Notes (2)" takes the parentheses literally and does not match "Notes (2) -
    // draft".
    const std::optional<QString> windows =
        m_session.runTool(xdotoolTool, {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(processId),
                                        QStringLiteral("--name"),
                                        QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    for (const QString& window : windows ? windows->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList()) {
        // A window can close between the search and this question; it then has no report and the
        // next one is tried.
        const std::optional<QString> report =
            m_session.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        // Qt names its application's hidden 1×1 group leader window after the application too.
        if (!report || reportedNumber(*report, QStringLiteral("Width")).value_or(0) <= 1 ||
            reportedNumber(*report, QStringLiteral("Height")).value_or(0) <= 1) {
            continue;
        }
        const bool overrideRedirect = report->contains(QStringLiteral("Override Redirect State: yes"));
        if (overrideRedirect != popup) {
            continue;
        }
        // The map state is not asked here, since a minimised window is unmapped and must still be
        // found.
        if (!popup) {
            return window;
        }
        // A tray icon's window leaves the window manager alone too, but lives in the tray's.
        const std::optional<QString> tree =
            m_session.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), window});
        static const QRegularExpression onRoot(QStringLiteral("Parent window id: \\S+ \\(the root window\\)"));
        // A pop-up that was hidden can keep its window under the root, so being viewable is
        // required as well.
        if (tree && tree->contains(onRoot) && report->contains(QStringLiteral("Map State: IsViewable"))) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<QRect> DesktopWindows::frame(const QString& window)
{
    const std::optional<QString> report =
        m_session.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const std::optional<QString> extents = m_session.runTool(
        QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!report || !extents) {
        return std::nullopt;
    }
    const std::optional<int> x = reportedNumber(*report, QStringLiteral("Absolute upper-left X"));
    const std::optional<int> y = reportedNumber(*report, QStringLiteral("Absolute upper-left Y"));
    const std::optional<int> width = reportedNumber(*report, QStringLiteral("Width"));
    const std::optional<int> height = reportedNumber(*report, QStringLiteral("Height"));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList margins = extents->section(QLatin1Char('='), 1).simplified().split(QStringLiteral(", "));
    // For a window without the property xprop prints no "=", so the margins are a single empty
    // string and the result is nothing.
    if (!x || !y || !width || !height || margins.size() != 4) {
        return std::nullopt;
    }
    // The property's order is left, right, top, bottom, while adjusted() takes left, top, right,
    // bottom, hence the indices 0, 2, 1, 3. A window of 800×600 at (100, 130) with margins 1, 1,
    // 20, 5 gives a frame of 802×625 at (99, 110).
    return QRect(*x, *y, *width, *height)
        .adjusted(-margins.at(0).toInt(), -margins.at(2).toInt(), margins.at(1).toInt(), margins.at(3).toInt());
}

std::optional<bool> DesktopWindows::isMinimised(const QString& window)
{
    const std::optional<QString> state =
        m_session.runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    // A window with no state set counts as not minimised; only a failed xprop gives nothing.
    return state ? std::optional(state->contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) : std::nullopt;
}

bool DesktopWindows::minimise(const QString& window)
{
    // True means that the request was sent: without --sync xdotool does not wait, so poll
    // isMinimised() for the effect.
    return m_session.runTool(xdotoolTool, {QStringLiteral("windowminimize"), window}).has_value();
}

bool DesktopWindows::activate(const QString& window)
{
    // With --sync xdotool waits until the window is active; if that never happens, the session's
    // tool limit ends it and the result is false.
    return m_session.runTool(xdotoolTool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
        .has_value();
}
