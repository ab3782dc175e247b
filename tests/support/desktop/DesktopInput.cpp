#include "tests/support/desktop/DesktopInput.h"

#include "tests/support/desktop/DesktopSession.h"

namespace {

const QString xdotool = QStringLiteral("xdotool");

} // namespace

DesktopInput::DesktopInput(DesktopSession& session) : m_session(session) {}

bool DesktopInput::click(const QPoint& point, Qt::MouseButton button)
{
    // X numbers the buttons from the left: 1 left, 2 middle, 3 right.
    const int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    // Without --sync, which waits for the pointer to move and so for ever when it is already there.
    return m_session
        .runTool(xdotool, {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                           QStringLiteral("click"), QString::number(number)})
        .has_value();
}

bool DesktopInput::moveTo(const QPoint& point)
{
    return m_session
        .runTool(xdotool, {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())})
        .has_value();
}

bool DesktopInput::pressKey(const QString& key)
{
    return m_session.runTool(xdotool, {QStringLiteral("key"), key}).has_value();
}
