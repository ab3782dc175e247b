#pragma once

#include <QList>
#include <QPoint>
#include <Qt>

class QDrag;
class QWidget;

// Plays the desktop's part in a drag and drop on the offscreen platform, which runs none (its drags end at once,
// ignored): carries the drag's data over the target along the points, as the desktop's drag manager delivers it. The
// target is entered at the first point and moved over at each later one while it accepts the drag; it then gets the
// drop at the last point, or is left when it no longer accepts. The answer is how the drag ended: the drop's action,
// or no action when the drop was not taken.
class DesktopDrag final {
public:
    DesktopDrag() = delete;

    static Qt::DropAction carry(QDrag& drag, QWidget& target, const QList<QPoint>& points,
                                Qt::DropActions actions = Qt::MoveAction);
};
