#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class DesktopSession;

// A person's keyboard and mouse on a DesktopSession, through xdotool: the events reach programs through the X
// server's test extension as from real devices, keys to the window with the focus, clicks to the window under the
// pointer.
class DesktopInput final {
public:
    explicit DesktopInput(DesktopSession& session);

    // Moves the pointer to the point of the screen and clicks the button (left, middle or right) there.
    bool click(const QPoint& point, Qt::MouseButton button = Qt::LeftButton);
    // Moves the pointer to the point of the screen, clicking nothing.
    bool moveTo(const QPoint& point);
    // Presses and releases a key or a chord as xdotool names them ("Tab", "shift+F10", "Return").
    bool pressKey(const QString& key);

private:
    DesktopSession& m_session;
};
