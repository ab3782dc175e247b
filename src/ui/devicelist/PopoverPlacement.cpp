#include "ui/devicelist/PopoverPlacement.h"

#include <algorithm>

QPoint PopoverPlacement::topLeft(QSize popover, const std::optional<QRect>& icon, const std::optional<QPoint>& pointer,
                                 const QRect& screen)
{
    QRect anchor;
    if (icon && !icon->isEmpty()) {
        anchor = *icon;
    } else if (pointer && screen.contains(*pointer)) {
        anchor = QRect(*pointer, QSize(1, 1));
    } else {
        return QPoint(std::max(screen.left(), screen.right() + 1 - popover.width()), screen.top());
    }
    // Exact middles: QRect::center() rounds an even width's middle down.
    const bool below = anchor.top() + anchor.height() / 2 < screen.top() + screen.height() / 2;
    const int x = anchor.left() + anchor.width() / 2 - popover.width() / 2;
    const int y = below ? anchor.bottom() + 1 : anchor.top() - popover.height();
    return QPoint(std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - popover.width())),
                  std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - popover.height())));
}
