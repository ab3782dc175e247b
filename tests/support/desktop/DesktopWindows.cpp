#include "tests/support/desktop/DesktopWindows.h"

#include "tests/support/desktop/DesktopSession.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString xdotoolTool = QStringLiteral("xdotool");

// The number after the label in xwininfo's report ("  Absolute upper-left X:  12").
std::optional<int> reportedNumber(const QString& report, const QString& label)
{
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
    const QStringList values = size ? size->simplified().split(QLatin1Char(' ')) : QStringList();
    if (values.size() != 2) {
        return std::nullopt;
    }
    return QRect(0, 0, values.at(0).toInt(), values.at(1).toInt());
}

std::optional<QString> DesktopWindows::find(qint64 processId, const QString& title)
{
    const std::optional<QString> windows =
        m_session.runTool(xdotoolTool, {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(processId),
                                        QStringLiteral("--name"),
                                        QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    const QStringList found = windows ? windows->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    return found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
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
    if (!x || !y || !width || !height || margins.size() != 4) {
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height)
        .adjusted(-margins.at(0).toInt(), -margins.at(2).toInt(), margins.at(1).toInt(), margins.at(3).toInt());
}

std::optional<bool> DesktopWindows::isMinimised(const QString& window)
{
    const std::optional<QString> state =
        m_session.runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    return state ? std::optional(state->contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) : std::nullopt;
}

bool DesktopWindows::minimise(const QString& window)
{
    return m_session.runTool(xdotoolTool, {QStringLiteral("windowminimize"), window}).has_value();
}

bool DesktopWindows::activate(const QString& window)
{
    return m_session.runTool(xdotoolTool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
        .has_value();
}
