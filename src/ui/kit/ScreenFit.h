#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Keeps a top-level window inside the available area of its screen (what the panels leave free) from its first
// showing: the size it opens with (as set, else as its content asks) is made no larger than the area, around the same
// middle, and once the window manager has framed the window its frame, title bar included, is fitted again. Where the
// content needs more room than that leaves, it scrolls or takes its least size, as the window's layout has it. A
// larger scale factor or a small screen would otherwise open a window whose lower controls lie below the screen's
// edge, out of reach.
class ScreenFit final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenFit)

public:
    // Watches the window, as a child of it, from its first showing until it was fitted in its frame.
    static void keepInside(QWidget& window);

    // Fits the window's frame into the area now: made no larger than the area (nor smaller than the window's least
    // size), around its middle, and moved inside.
    static void fit(QWidget& window, const QRect& area);
    // The available area of the screen that holds most of the frame: the one under its middle, else the window's own;
    // empty without a screen.
    static QRect availableArea(const QWidget& window, const QRect& frame);
    // The window manager's frame around the content; none before the window manager has framed the window.
    static QMargins frameMargins(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScreenFit(QWidget& window);

    void fitOnScreen();

    QWidget& m_window;
    bool m_shown = false;
};
