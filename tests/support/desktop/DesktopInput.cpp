#include "tests/support/desktop/DesktopInput.h"

#include "tests/support/desktop/DesktopSession.h"

namespace {

const QString xdotool = QStringLiteral("xdotool");

} // namespace

DesktopInput::DesktopInput(DesktopSession& session) : m_session(session) {}

bool DesktopInput::click(const QPoint& point, Qt::MouseButton button, const QString& heldKey)
{
    // X numbers the buttons from the left: 1 left, 2 middle, 3 right.
    const int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    // Without --sync, which waits for the pointer to move and so for ever when it is already there.
    QStringList arguments{QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
    if (!heldKey.isEmpty()) {
        arguments << QStringLiteral("keydown") << heldKey;
    }
    arguments << QStringLiteral("click") << QString::number(number);
    if (!heldKey.isEmpty()) {
        // As a person lets go of the key: a moment after the click, since a tray tells of a click without its keys
        // and the program asks which are held when it hears of it.
        arguments << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("keyup") << heldKey;
    }
    return m_session.runTool(xdotool, arguments).has_value();
}

bool DesktopInput::pressKey(const QString& key)
{
    return m_session.runTool(xdotool, {QStringLiteral("key"), key}).has_value();
}
