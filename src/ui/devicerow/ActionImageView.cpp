/*
 * Makes a label act like a button: a left press, Space, Return or Enter is accepted and emits
 * clicked(), while other buttons and keys go on to QLabel.
 */
#include "ui/devicerow/ActionImageView.h"

#include <QKeyEvent>
#include <QMouseEvent>

ActionImageView::ActionImageView(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ActionImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // The click is the view's own: it does not reach the row underneath.
    event->accept();
    // Emitted on the press itself; no release over the image is waited for.
    emit clicked();
}

void ActionImageView::keyPressEvent(QKeyEvent* event)
{
    const bool activates =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!activates) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}
