/*
 * Sends the target its drag events one by one, each sent and answered before the next, so the
 * target's own answers decide how far the drag gets.
 */
#include "tests/support/ui/DesktopDrag.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QWidget>

Qt::DropAction DesktopDrag::carry(QDrag& drag, QWidget& target, const QList<QPoint>& points, Qt::DropActions actions)
{
    if (points.isEmpty() || !target.acceptDrops()) {
        return Qt::IgnoreAction;
    }
    QDragEnterEvent enter(points.first(), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    bool accepted = enter.isAccepted();
    // The enter event used the first point, so the moves start at index 1; with a single point the
    // drop follows the enter directly.
    for (qsizetype index = 1; accepted && index < points.size(); ++index) {
        QDragMoveEvent move(points.at(index), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        accepted = move.isAccepted();
    }
    if (!accepted) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(&target, &leave);
        return Qt::IgnoreAction;
    }
    // The button is already up when a drop arrives, hence no button.
    QDropEvent drop(points.last(), actions, drag.mimeData(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
