#pragma once

#include <QRect>
#include <QSize>

// Where a window's frame goes on its screen: always inside the screen's available area (what the panels leave free),
// so that its title bar, its top bar and its edges stay within reach.
class WindowPlacement final {
public:
    WindowPlacement() = delete;

    // The frame moved into the area, and made as small as the area where it is larger.
    static QRect fitted(const QRect& frame, const QRect& area);
    // A frame of the size in the middle of the area, fitted.
    static QRect centred(QSize size, const QRect& area);
};
