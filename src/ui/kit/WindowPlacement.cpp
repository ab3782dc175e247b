/*
 * Sizes a frame to an area first and then shifts it inside; centring computes a middle position
 * and goes through the same fitting.
 */
#include "ui/kit/WindowPlacement.h"

#include <algorithm>

QRect WindowPlacement::fitted(const QRect& frame, const QRect& area)
{
    if (area.isEmpty()) {
        return frame;
    }
    // The size is settled before the position: a width no larger than the area's keeps the upper
    // bound below from falling under the lower one, as std::clamp requires.
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    // A frame 300 wide at x 900, in an area 1000 wide from 0, moves to x 700.
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - height);
    return QRect(x, y, width, height);
}

QRect WindowPlacement::centred(QSize size, const QRect& area)
{
    // Exact middles: QRect::center() rounds an even width's middle down.
    const QRect frame(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                      size.width(), size.height());
    return fitted(frame, area);
}
