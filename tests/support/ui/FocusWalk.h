#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The keyboard's way through a window, for widget tests on the offscreen platform: where Tab and Shift+Tab take the
// focus, pressed as a person presses them, and which widgets a keyboard user must be able to reach.
class FocusWalk final {
public:
    FocusWalk() = delete;

    // Presses Tab (or Shift+Tab) at the focus widget again and again, starting from the focus widget of the active
    // window, until the focus comes back to where it started; the widgets it went to, in order, the start last. The
    // walk ends early, the widget where it stopped last, when a press leaves the focus where it was or takes it out
    // of the window, or after `limit` presses.
    static QList<QWidget*> walk(QWidget& window, bool forward, int limit = 200);

    // Every widget of the window that Tab stops at: shown, enabled and taking the focus by Tab (a widget that hands
    // its focus on is counted as the one it hands it to), in the order of the window's focus chain.
    static QList<QWidget*> tabStops(QWidget& window);

    // Every shown widget of the window that takes the focus in any way, which assistive tools offer as focusable,
    // in the order of the window's focus chain.
    static QList<QWidget*> focusables(QWidget& window);

    // Tab from the focus all the way round, then Shift+Tab all the way back: each must reach every focusable widget
    // of the window (one that only a click focuses, or that hands its focus to another, is a fault: assistive tools
    // offer it, and the keyboard never gets there), Shift+Tab in the opposite order of Tab, and both must come back
    // to where they started. What went wrong, or nothing.
    static std::optional<QString> roundTripFault(QWidget& window);

    // Tab from the focus all the way round: each stop must say what it is to a screen reader (an accessible name: its
    // own, or that of the item it holds current, as a list's or a tab strip's) and show that it has the focus (the
    // window draws otherwise with the focus on it than with the focus nowhere). The stops that do not, or nothing.
    static std::optional<QString> unseenStopsFault(QWidget& window);

    // The stops, in the order Tab takes them, must come in reading order: top to bottom and left to right, a column
    // at a time. Each stop must lie below the one before, or on its line to the right of it, or start a new column
    // (to the right of every stop before it), or be a part of the one before. The pairs out of order, or nothing.
    static std::optional<QString> readingOrderFault(const QList<QWidget*>& stops);

    // What a screen reader says of the widget as it takes the focus: the accessible name of the item it holds current,
    // else its own.
    static QString heardName(QWidget& widget);

    // "QLineEdit "Name"" for failure messages: the class and the accessible name, else the text, else the object name.
    static QString describe(const QWidget* widget);
    static QString describe(const QList<QWidget*>& widgets);
};
