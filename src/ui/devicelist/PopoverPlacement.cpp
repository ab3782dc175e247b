/*
 * Works out the popover's top left corner from rectangles alone. topLeft() picks an anchor, the
 * icon before the click, sets the popover against it and clamps the result; with neither,
 * besidePanels() reads the panels' side from the gaps between the available area and the screen.
 */
#include "ui/devicelist/PopoverPlacement.h"

#include <algorithm>

namespace {

// The corner at the end of the panels' edge: the area the panels leave shows where they are.
QPoint besidePanels(QSize popover, const QRect& available, const QRect& screen)
{
    // QRect::right() is left + width - 1, hence the + 1: an area from 0 to 1919 and a popover 400
    // wide give 1520. A popover wider than the area starts at its left edge.
    const int right = std::max(available.left(), available.right() + 1 - popover.width());
    const int bottom = std::max(available.top(), available.bottom() + 1 - popover.height());
    const bool topPanel = available.top() > screen.top();
    const bool otherPanel =
        available.bottom() < screen.bottom() || available.left() > screen.left() || available.right() < screen.right();
    if (!topPanel && otherPanel) {
        return QPoint(available.left() > screen.left() ? available.left() : right, bottom);
    }
    return QPoint(right, available.top());
}

} // namespace

QPoint PopoverPlacement::topLeft(QSize popover, const std::optional<QRect>& icon,
                                 const std::optional<QPoint>& clickPlace, const QRect& available, const QRect& screen)
{
    QRect anchor;
    if (icon && !icon->isEmpty()) {
        anchor = *icon;
    } else if (clickPlace) {
        anchor = QRect(QPoint(std::clamp(clickPlace->x(), available.left(), available.right()),
                              std::clamp(clickPlace->y(), available.top(), available.bottom())),
                       QSize(1, 1));
    } else {
        return besidePanels(popover, available, screen);
    }
    // Exact middles: QRect::center() rounds an even width's middle down.
    const bool below = anchor.top() + anchor.height() / 2 < available.top() + available.height() / 2;
    const int x = anchor.left() + anchor.width() / 2 - popover.width() / 2;
    const int y = below ? anchor.bottom() + 1 : anchor.top() - popover.height();
    // The inner max() keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow, when the popover is larger than the area.
    return QPoint(std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - popover.width())),
                  std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - popover.height())));
}
