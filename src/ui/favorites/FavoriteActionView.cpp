/*
 * A clickable favourite square that turns mouse, keyboard and accessible presses into calls of
 * functions the host supplies. The shown content and its drawing belong to the FavoriteAppearance
 * member; the view adds the highlight, the click count and the actions. A press sets the count and
 * the highlight, then the release picks the action by its position and hands it to send().
 * Assistive tools and the confirming keys go through press(), which has no position and so never
 * deletes.
 */
#include "ui/favorites/FavoriteActionView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int favoriteSide = 32;

} // namespace

FavoriteActionView::FavoriteActionView(QWidget* parent) : QWidget(parent), m_appearance(*this, true)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Favorite", "accessible name of a favourite colour or scene"));
}

FavoriteActionView::~FavoriteActionView() = default;

void FavoriteActionView::setDeleteAction(Action action)
{
    m_deleteAction = std::move(action);
    update();
}

void FavoriteActionView::setAddAction(Action action)
{
    m_addAction = std::move(action);
    // The accessible name follows the add action: setting an empty function brings the plain name
    // back.
    setAccessibleName(m_addAction ? tr("Add Color", "accessible name of the add button of a colour list")
                                  : tr("Favorite", "accessible name of a favourite colour or scene"));
    update();
}

void FavoriteActionView::setHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
    update();
}

void FavoriteActionView::reset()
{
    m_appearance.setColor(std::nullopt);
    m_appearance.setLightScene(nullptr);
    m_colorIndex = notFound;
    m_action = nullptr;
    setDeleteAction(nullptr);
    setAddAction(nullptr);
    m_appearance.setShowHoverDeleteButton(false);
    // A new view starts with the empty slot shown, but a reset turns it off: until the host sets a
    // scene, a colour, an add action or this flag again, paintEvent() draws no content.
    m_appearance.setShowEmptyFavorite(false);
    m_appearance.setMouseOver(false);
    setHighlighted(false);
}

QSize FavoriteActionView::sizeHint() const
{
    return {favoriteSide, favoriteSide};
}

void FavoriteActionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_appearance.paint(painter, {.highlighted = m_isHighlighted,
                                 .enabled = isEnabled(),
                                 .hasDeleteAction = hasDeleteAction(),
                                 .showsAddButton = hasAddAction(),
                                 .fadesDisabledColorFirst = true});
}

void FavoriteActionView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_clickCount = 1;
    if (isEnabled() && event->button() == Qt::LeftButton) {
        setHighlighted(true);
    }
}

void FavoriteActionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: it does not highlight (the base would treat it as a press) and its
    // release sends nothing.
    event->accept();
    m_clickCount = 2;
}

void FavoriteActionView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (isEnabled() && (event->buttons() & Qt::LeftButton)) {
        setHighlighted(false);
    }
}

void FavoriteActionView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        return;
    }
    setHighlighted(false);
    // A double click arrives as press, release, double click, release. The count is 1 at the first
    // release, which sends, and 2 at the second, which stops here, so two quick clicks send one
    // action.
    if (m_clickCount != 1) {
        return;
    }
    send(actionAt(event->position()));
}

void FavoriteActionView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        press();
        return;
    }
    // The keyboard's way to the delete badge.
    const bool deleteKey = key == Qt::Key_Delete || key == Qt::Key_Backspace;
    // Needs the badge switched on and a delete action, as hitsDeleteBadge() does, but no pointer
    // over the view. Otherwise the key goes on to the base class.
    if (deleteKey && m_appearance.showHoverDeleteButton() && hasDeleteAction()) {
        event->accept();
        send(m_deleteAction);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FavoriteActionView::press()
{
    if (isEnabled()) {
        send(m_addAction ? m_addAction : m_action);
    }
}

const FavoriteActionView::Action& FavoriteActionView::actionAt(const QPointF& position) const
{
    // The badge is tested first, so a click on it deletes even while an add action is set. The
    // result refers to a member, which send() copies before calling.
    if (m_appearance.hitsDeleteBadge(position, hasDeleteAction())) {
        return m_deleteAction;
    }
    return m_addAction ? m_addAction : m_action;
}

void FavoriteActionView::send(const Action& action)
{
    if (action) {
        // A copy: the action may reset or reconfigure the view it came from.
        const Action call = action;
        call(this);
    }
}

// A disabled view ignores the pointer: hovered when disabled, it stays so until enabled and left.
void FavoriteActionView::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        m_appearance.setMouseOver(true);
    }
    QWidget::enterEvent(event);
}

void FavoriteActionView::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        m_appearance.setMouseOver(false);
    }
    QWidget::leaveEvent(event);
}

void FavoriteActionView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QWidget::changeEvent(event);
}
