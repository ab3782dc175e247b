#pragma once

#include <QRect>

#include <algorithm>

// Reading order of the controls of a window, as a person reads them: top to bottom and left to right, a column at a
// time. Walked in that order, each control lies below the one before, or on its line to the right of it, or starts a
// new column to the right of every control before it. Rectangles in one coordinate system (the screen's).
class ReadingOrder final {
public:
    ReadingOrder() = delete;

    // A few pixels of slack: neighbours in a row or a column may overlap by a frame or a margin.
    static constexpr int slack = 4;

    // Whether `next` may come after `before`, the right edge of all the controls before it being `rightmost`.
    static bool follows(const QRect& before, const QRect& next, int rightmost)
    {
        const bool below = next.top() >= before.bottom() - slack;
        const bool sameLine = next.top() <= before.bottom() && next.bottom() >= before.top();
        const bool rightOnTheLine = sameLine && next.left() >= before.right() - slack;
        const bool newColumn = next.left() >= std::max(rightmost, before.right()) - slack;
        return below || rightOnTheLine || newColumn;
    }
};
