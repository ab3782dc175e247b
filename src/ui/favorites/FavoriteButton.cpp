/*
 * Turns mouse, keyboard and menu input on a favourite into a plain click or one of two actions
 * supplied by the host. The appearance holds what is shown and decides whether a release hits the
 * badge; the button passes it the pointer and pressed state and paints through it alone. The
 * badge, the delete keys and the menu's Delete item all end in callAction() with the same action.
 * That action may destroy the button, so no handler touches a member after it.
 */
#include "ui/favorites/FavoriteButton.h"

#include "ui/favorites/FavoriteButtonDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

FavoriteButton::FavoriteButton(QWidget* parent) : QPushButton(parent), m_appearance(*this, false)
{
    setFlat(true);
    setAccessibleName(tr("Favorite", "accessible name of a favourite colour or scene"));
}

FavoriteButton::~FavoriteButton() = default;

void FavoriteButton::setDeleteAction(Action action)
{
    m_deleteAction = std::move(action);
    // Whether a delete action is set is part of the paint state, so setting or clearing one needs
    // a redraw.
    update();
}

void FavoriteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_appearance.paint(painter,
                       {.highlighted = isDown(), .enabled = isEnabled(), .hasDeleteAction = hasDeleteAction()});
}

void FavoriteButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that ends on the badge deletes instead of clicking.
    if (event->button() == Qt::LeftButton && m_appearance.hitsDeleteBadge(event->position(), hasDeleteAction())) {
        // The base handler, which normally lifts the pressed look and emits clicked(), is skipped
        // here, so the button is raised by hand.
        setDown(false);
        event->accept();
        callAction(m_deleteAction);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void FavoriteButton::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's way to the delete badge.
    const bool deleteKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (deleteKey && m_appearance.showHoverDeleteButton() && hasDeleteAction()) {
        event->accept();
        callAction(m_deleteAction);
        return;
    }
    QPushButton::keyPressEvent(event);
}

void FavoriteButton::enterEvent(QEnterEvent* event)
{
    m_appearance.setMouseOver(true);
    QPushButton::enterEvent(event);
}

void FavoriteButton::leaveEvent(QEvent* event)
{
    m_appearance.setMouseOver(false);
    QPushButton::leaveEvent(event);
}

void FavoriteButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QPushButton::changeEvent(event);
}

QMenu* FavoriteButton::contextMenu()
{
    // Checked before the cached menu, so clearing either action later also stops a menu that was
    // already made from being offered.
    if (!m_editAction || !m_deleteAction) {
        return nullptr;
    }
    if (m_menu) {
        return m_menu;
    }
    m_menu = new QMenu(this);
    // The lambdas read the actions when triggered, so an action set later works without rebuilding
    // the menu. The titles given here are replaced on aboutToShow.
    QAction* edit = m_menu->addAction(tr("Edit", "menu title"), this, [this] { callAction(m_editAction); });
    edit->setData(int{editTag});
    QAction* remove = m_menu->addAction(tr("Delete", "menu title"), this, [this] { callAction(m_deleteAction); });
    remove->setData(int{deleteTag});
    connect(m_menu, &QMenu::aboutToShow, this, &FavoriteButton::menuNeedsUpdate);
    return m_menu;
}

void FavoriteButton::menuNeedsUpdate()
{
    if (!m_menu) {
        return;
    }
    const bool scene = m_appearance.lightScene() != nullptr;
    const bool enabled = validateMenuItem();
    for (QAction* item : m_menu->actions()) {
        // An item without data would read as 0, the value of editTag, so an added item needs a tag
        // of its own.
        const int tag = item->data().toInt();
        if (tag == editTag) {
            item->setText(scene ? tr("Edit Scene", "menu title") : tr("Edit Favorites", "menu title"));
        } else if (tag == deleteTag) {
            item->setText(scene ? tr("Delete Scene", "menu title") : tr("Delete Favorite", "menu title"));
        }
        item->setEnabled(enabled);
    }
}

bool FavoriteButton::validateMenuItem()
{
    // The weak pointer is null once the host is gone, and the cast is null for an object without
    // the interface; both leave the items enabled.
    auto* delegate = qobject_cast<FavoriteButtonDelegate*>(m_delegate.data());
    if (!delegate) {
        return true;
    }
    return m_appearance.lightScene() ? delegate->shouldEnableMenuForSceneButton(this)
                                     : delegate->shouldEnableMenuForColorButton(this);
}

void FavoriteButton::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenu();
    if (!menu) {
        QPushButton::contextMenuEvent(event);
        return;
    }
    event->accept();
    menu->popup(event->globalPos());
}

void FavoriteButton::callAction(const Action& action)
{
    if (action) {
        // A copy: deleting a favourite may end the button that asked for it.
        const Action call = action;
        call(this);
    }
}
