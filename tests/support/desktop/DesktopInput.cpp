#include "tests/support/desktop/DesktopInput.h"

#include "tests/support/desktop/DesktopSession.h"

namespace {

const QString xdotool = QStringLiteral("xdotool");

} // namespace

DesktopInput::DesktopInput(DesktopSession& session) : m_session(session) {}

bool DesktopInput::click(const QPoint& point)
{
    // Without --sync, which waits for the pointer to move and so for ever when it is already there.
    return m_session
        .runTool(xdotool, {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                           QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

bool DesktopInput::pressKey(const QString& key)
{
    return m_session.runTool(xdotool, {QStringLiteral("key"), key}).has_value();
}
