#pragma once

#include <QRect>
#include <QString>

#include <optional>

class DesktopSession;

// The window manager's view of a program's windows on a DesktopSession, through xdotool, xwininfo and xprop: where a
// window's frame is (title bar included, which a program's own accessibility interface does not tell), whether the
// window is minimised, and minimising or activating it as a person does with its title bar.
class DesktopWindows final {
public:
    explicit DesktopWindows(DesktopSession& session);

    // The whole screen.
    std::optional<QRect> screen();
    // The process's top-level window with exactly the title that the window manager keeps, shown or minimised;
    // nothing when it has none.
    std::optional<QString> find(qint64 processId, const QString& title);
    // The process's shown pop-up (a window the window manager leaves alone) with exactly the title; nothing when it
    // shows none.
    std::optional<QString> findPopup(qint64 processId, const QString& title);
    // The window's frame on the screen; nothing before the window manager framed it.
    std::optional<QRect> frame(const QString& window);
    // Whether the window manager keeps the window minimised (_NET_WM_STATE_HIDDEN); nothing when it cannot be asked.
    std::optional<bool> isMinimised(const QString& window);
    bool minimise(const QString& window);
    // Brings the window to the front with the keyboard focus, as a click on it does.
    bool activate(const QString& window);

private:
    std::optional<QString> findWith(qint64 processId, const QString& title, bool popup);

    DesktopSession& m_session;
};
