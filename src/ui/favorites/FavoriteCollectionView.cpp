/*
 * Keeps a row of reusable slots in step with a data source and lets the user reorder them by
 * dragging. m_items holds the slots in model order, the layout in the order shown, and a drag
 * changes only the latter. The event filter on the action views turns a press and a long enough
 * move into beginDrag(). While that runs the drag, validateDrop() moves the slot in the layout and
 * dropEvent() asks the data source to move the favourite. If the view outlives the drag,
 * reloadData() then brings both orders together.
 */
#include "ui/favorites/FavoriteCollectionView.h"

#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteCollectionViewItem.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>

#include <cstdlib>
#include <limits>

FavoriteCollectionView::FavoriteCollectionView(DataSource& dataSource, QString dragType, QWidget* parent)
    : QWidget(parent), m_dataSource(dataSource), m_dragType(std::move(dragType)), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAcceptDrops(true);
}

FavoriteCollectionView::~FavoriteCollectionView() = default;

int FavoriteCollectionView::itemSpacing() const
{
    return m_layout->spacing();
}

void FavoriteCollectionView::setItemSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
    updateGeometry();
}

void FavoriteCollectionView::reloadData()
{
    const int count = std::max(0, m_dataSource.numberOfItems());
    while (m_items.size() > count) {
        delete m_items.takeLast(); // not a window: a child of the collection
    }
    // New slots are not put in the layout here: they make the comparison with visibleItems() below
    // fail, and the rebuild then adds them in order.
    while (m_items.size() < count) {
        auto* item = new FavoriteCollectionViewItem(this);
        item->setFixedSize(itemSide, itemSide);
        item->favoriteActionView()->installEventFilter(this);
        m_items.append(item);
    }
    // A drag may have shown the slots in another order.
    if (visibleItems() != m_items) {
        for (FavoriteCollectionViewItem* item : std::as_const(m_items)) {
            m_layout->removeWidget(item);
        }
        for (FavoriteCollectionViewItem* item : std::as_const(m_items)) {
            m_layout->addWidget(item);
        }
    }
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        FavoriteActionView& view = *m_items.at(index)->favoriteActionView();
        view.reset();
        m_dataSource.configureItem(view, static_cast<int>(index));
    }
    updateGeometry();
}

QList<FavoriteCollectionViewItem*> FavoriteCollectionView::visibleItems() const
{
    QList<FavoriteCollectionViewItem*> items;
    for (int position = 0; position < m_layout->count(); ++position) {
        if (auto* item = qobject_cast<FavoriteCollectionViewItem*>(m_layout->itemAt(position)->widget())) {
            items.append(item);
        }
    }
    return items;
}

FavoriteCollectionViewItem* FavoriteCollectionView::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

FavoriteCollectionViewItem* FavoriteCollectionView::draggedItem() const
{
    return m_draggedItem;
}

QMimeData* FavoriteCollectionView::pasteboardWriter(int index)
{
    if (index < 0 || index >= m_dataSource.numberOfFavorites()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(m_dragType, QByteArray::number(index));
    return data;
}

std::optional<int> FavoriteCollectionView::draggedIndex(const QMimeData& data) const
{
    if (!data.hasFormat(m_dragType)) {
        return std::nullopt;
    }
    // toInt() alone would accept surrounding spaces, as in " 3"; the pattern refuses them. A
    // number too large for an int already fails in toInt().
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = QString::fromLatin1(data.data(m_dragType));
    bool ok = false;
    const int index = text.toInt(&ok, 10);
    if (!ok || !decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    return index;
}

int FavoriteCollectionView::slotAt(QPoint position) const
{
    int nearest = -1;
    int nearestDistance = std::numeric_limits<int>::max();
    const QList<FavoriteCollectionViewItem*> items = visibleItems();
    for (qsizetype slot = 0; slot < items.size(); ++slot) {
        // Only the horizontal distance counts, and a tie keeps the earlier slot. With 32 wide
        // slots at x 0 and 32 the centres are 15 and 47: x 31 is 16 from both and gives slot 0, x
        // 32 gives slot 1. An empty row gives -1.
        const int distance = std::abs(items.at(slot)->geometry().center().x() - position.x());
        if (distance < nearestDistance) {
            nearest = static_cast<int>(slot);
            nearestDistance = distance;
        }
    }
    return nearest;
}

QSize FavoriteCollectionView::sizeHint() const
{
    const auto count = static_cast<int>(m_items.size());
    return {count * itemSide + std::max(0, count - 1) * itemSpacing(), itemSide};
}

int FavoriteCollectionView::indexOf(const QObject* view) const
{
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index)->favoriteActionView() == view) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

bool FavoriteCollectionView::eventFilter(QObject* watched, QEvent* event)
{
    auto* view = qobject_cast<FavoriteActionView*>(watched);
    if (view == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The release that ended an earlier drag may not have come through here, so a new press
        // clears the flag; otherwise its own click would be lost.
        m_swallowRelease = false;
        m_pressedView = press->button() == Qt::LeftButton ? view : nullptr;
        m_pressPosition = press->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        const bool farEnough =
            (move->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance();
        if (m_pressedView != view || !(move->buttons() & Qt::LeftButton) || !farEnough) {
            break;
        }
        // Cleared before the data source is asked, so a refused drag is not tried again on each
        // further move of the same press.
        m_pressedView = nullptr;
        const int index = indexOf(view);
        if (index < 0 || !m_dataSource.canDragItem(index)) {
            break;
        }
        // The press becomes the drag: the favourite is not clicked when the pointer lets go.
        view->setHighlighted(false);
        m_swallowRelease = true;
        beginDrag(*m_items.at(index), index);
        // The view may have been destroyed while the drag ran, so no member is touched after
        // beginDrag().
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressedView = nullptr;
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FavoriteCollectionView::beginDrag(FavoriteCollectionViewItem& item, int index)
{
    QMimeData* data = pasteboardWriter(index);
    if (data == nullptr) {
        return;
    }
    // Qt deletes a drag it ran; one that a runner of the view's owner ran goes with the view at the latest.
    const QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(item.grab());
    // The press position is in the action view's coordinates; they match the grabbed cell because
    // its layout has no margins.
    drag->setHotSpot(m_pressPosition);
    // Set before the drag runs, because validateDrop() takes a drop only while it is set. A drag
    // from another row with the same drag type finds it null here and is refused.
    m_draggedItem = &item;
    const QPointer<FavoriteCollectionView> self(this);
    if (m_dragRunner) {
        m_dragRunner(*drag);
    } else {
        drag->exec(Qt::MoveAction);
    }
    // The window may have closed while the desktop ran the drag.
    if (!self) {
        return;
    }
    m_draggedItem = nullptr;
    if (drag) {
        drag->deleteLater(); // not a window: the drag, which the desktop has let go of
    }
    // Undoes the preview order after a cancelled or refused drop, and shows the model's new order
    // after an accepted one.
    reloadData();
}

std::optional<int> FavoriteCollectionView::validateDrop(QPoint position)
{
    if (!m_draggedItem) {
        return std::nullopt;
    }
    const int current = m_layout->indexOf(m_draggedItem);
    const int count = m_dataSource.numberOfFavorites();
    // A place in the order shown, not a model position. With five slots, three of them favourites,
    // a pointer over slot 4 ends as min(4, 2) = 2.
    int proposed = slotAt(position);
    if (current < 0 || count <= 0 || proposed < 0) {
        return std::nullopt;
    }
    // Behind the last favourite (the add slot, the empty ones) is the last place.
    proposed = std::min(proposed, count - 1);
    if (proposed != current) {
        // Taking the slot out first makes the index its final place: dragging A over C in A B C
        // leaves B C, and inserting at 2 gives B C A.
        m_layout->removeWidget(m_draggedItem);
        m_layout->insertWidget(proposed, m_draggedItem);
        // Lays the row out at once, so that the next slotAt() measures the slots' new places.
        m_layout->activate();
    }
    return proposed;
}

bool FavoriteCollectionView::followsDrop(QDropEvent& event)
{
    if (!event.mimeData()->hasFormat(m_dragType) || !validateDrop(event.position().toPoint())) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::MoveAction);
    event.accept();
    return true;
}

void FavoriteCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    followsDrop(*event);
}

void FavoriteCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    followsDrop(*event);
}

void FavoriteCollectionView::dropEvent(QDropEvent* event)
{
    const std::optional<int> place = validateDrop(event->position().toPoint());
    // The payload carries the model position from before the drag; the layout cannot give it,
    // since the preview has already moved the slot.
    const std::optional<int> dragged = draggedIndex(*event->mimeData());
    if (!place || !dragged || !m_dataSource.moveFavorite(*dragged, *place)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
