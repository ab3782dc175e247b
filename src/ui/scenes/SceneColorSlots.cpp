/*
 * Maps mouse actions on a fixed row of buttons to requests about a list of colours. setColors()
 * decides what each button means at the moment; clicks and menu actions then emit signals with the
 * button's index. A drag starts in the event filter, carries the index and the row's token, and
 * comes back through dropEvent(), which turns it into colorMoved. The row does not reorder or
 * delete anything itself, so a change shows only after the owner calls setColors() again.
 */
#include "ui/scenes/SceneColorSlots.h"

#include "ui/scenes/SceneColorPopover.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QUuid>

#include <algorithm>
#include <cmath>

const QString SceneColorSlots::indexType = QStringLiteral("application/x-com.trandel.Lumidock.sceneElement.index");
const QString SceneColorSlots::rowType = QStringLiteral("application/x-com.trandel.Lumidock.sceneElement.row");

// Creates the buttons once. Later only their look and meaning change, never their order, so the
// lambdas can capture the index for good.
SceneColorSlots::SceneColorSlots(qsizetype slotCount, QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_token(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    m_layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    setAcceptDrops(true);
    for (qsizetype index = 0; index < slotCount; ++index) {
        auto* slot = new QToolButton;
        slot->setFixedSize(slotSize, slotSize);
        slot->setIconSize(QSize(slotSize - 4, slotSize - 4));
        slot->setAutoRaise(true);
        slot->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Mouse events go to the button under the pointer and not to the row, so the row has to
        // watch its buttons to notice a drag.
        slot->installEventFilter(this);
        auto* remove = new QAction(tr("Delete Color"), slot);
        slot->addAction(remove);
        connect(remove, &QAction::triggered, this, [this, index] { emit deleteRequested(index); });
        connect(slot, &QToolButton::clicked, this, [this, index] {
            if (index < m_colours.size()) {
                emit colorClicked(index);
            } else if (index == m_colours.size()) {
                emit addClicked();
            }
        });
        m_layout->addWidget(slot);
        m_slots.append(slot);
    }
    m_layout->addStretch();
    // Brings the new buttons into the state of an empty list: slot 0 offers to add, the others are
    // disabled.
    setColors({}, false);
}

void SceneColorSlots::setColors(const QList<std::optional<QColor>>& colours, bool deletable)
{
    m_colours = colours;
    const qsizetype count = colours.size();
    for (qsizetype index = 0; index < m_slots.size(); ++index) {
        QToolButton* slot = m_slots[index];
        // With three colours in six slots, slots 0 to 2 show colours, slot 3 adds, and 4 and 5 are
        // disabled. When the colours fill the row, no index equals the count and no slot adds.
        const bool adds = index == count;
        slot->setIcon(SceneColorPopover::swatch(index < count ? colours[index] : std::nullopt));
        slot->setText(adds ? QStringLiteral("+") : QString());
        slot->setToolButtonStyle(adds ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        slot->setAccessibleName(adds ? tr("Add Color") : tr("Color %1").arg(index + 1));
        slot->setEnabled(index <= count);
        // The delete action is the only one the constructor gives a slot, so it is the first.
        slot->actions().first()->setEnabled(index < count && deletable);
    }
}

// Six slots in a width of 300 leave 300 - 192 - 32 = 76, which over five gaps gives 15.2, rounded
// down to 15 so that the row still fits. A width too small for the slots gives 0 instead of a
// negative gap.
int SceneColorSlots::slotSpacing(int width, qint64 slotCount)
{
    if (slotCount <= 1) {
        return 0;
    }
    const double free = width - slotSize * static_cast<double>(slotCount) - 2.0 * sideMargin;
    return std::max(0, static_cast<int>(std::floor(free / static_cast<double>(slotCount - 1))));
}

std::optional<std::pair<qsizetype, qsizetype>> SceneColorSlots::droppedMove(const QMimeData& data, qsizetype slot,
                                                                            qsizetype count)
{
    if (count <= 0 || !data.hasFormat(indexType)) {
        return std::nullopt;
    }
    bool isNumber = false;
    const qlonglong from = QString::fromUtf8(data.data(indexType)).trimmed().toLongLong(&isNumber);
    // Text that is no number, a negative index or one behind the last colour is refused, whereas
    // the target slot below is clamped: with three colours, a drop on slot 5 lands on place 2.
    if (!isNumber || from < 0 || from >= count) {
        return std::nullopt;
    }
    return std::pair<qsizetype, qsizetype>(from, std::clamp<qsizetype>(slot, 0, count - 1));
}

void SceneColorSlots::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout->setSpacing(slotSpacing(width(), m_slots.size()));
}

bool SceneColorSlots::draggable(qsizetype index) const
{
    // The list may be longer than the row, so the smaller of the two counts is the limit.
    return index >= 0 && index < std::min(m_colours.size(), m_slots.size()) && m_colours[index].has_value();
}

bool SceneColorSlots::eventFilter(QObject* watched, QEvent* event)
{
    const auto slot = std::find(m_slots.cbegin(), m_slots.cend(), watched);
    if (slot == m_slots.cend()) {
        return QWidget::eventFilter(watched, event);
    }
    const qsizetype index = slot - m_slots.cbegin();
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The left button's press is remembered with its slot and screen position as a possible
        // start of a drag; a press of another button cancels it.
        m_pressed = press->button() == Qt::LeftButton
                        ? std::optional(std::pair(index, press->globalPosition().toPoint()))
                        : std::nullopt;
    } else if (event->type() == QEvent::MouseMove && m_pressed && m_pressed->first == index) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint travelled = move->globalPosition().toPoint() - m_pressed->second;
        // Until the pointer has travelled the platform's drag distance, the press can still become
        // a click.
        if ((move->buttons() & Qt::LeftButton) && travelled.manhattanLength() >= QApplication::startDragDistance() &&
            draggable(index)) {
            // Both lines come before the drag because it runs its own event loop: the remembered
            // press must not start a second drag, and the button, which will miss its release,
            // would otherwise stay drawn as pressed.
            m_pressed.reset();
            m_slots[index]->setDown(false);
            startDrag(index);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Only the remembered press is dropped; the event still reaches the button, which makes
        // its click from it.
        m_pressed.reset();
    }
    return QWidget::eventFilter(watched, event);
}

// The caller owns the result; startDrag() passes it on to the QDrag, which takes it over.
QMimeData* SceneColorSlots::dragData(qsizetype index) const
{
    auto* data = new QMimeData;
    data->setData(indexType, QByteArray::number(index));
    data->setData(rowType, m_token);
    return data;
}

void SceneColorSlots::startDrag(qsizetype index)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(index));
    drag->setPixmap(m_slots[index]->icon().pixmap(slotSize, slotSize));
    drag->setHotSpot(QPoint(slotSize / 2, slotSize / 2));
    // The returned action is not needed, since dropEvent() has already reported the move.
    drag->exec(Qt::MoveAction);
}

// A gap counts to the slot on its left: with slots starting at 16 and 63, x = 55 still gives slot
// 0. A point left of the whole row gives 0 too.
qsizetype SceneColorSlots::slotAt(const QPoint& position) const
{
    qsizetype found = 0;
    for (qsizetype index = 0; index < m_slots.size(); ++index) {
        if (m_slots[index]->geometry().left() <= position.x()) {
            found = index;
        }
    }
    return found;
}

bool SceneColorSlots::acceptsDrag(const QDropEvent& event) const
{
    // Only this row's own colours: an index dragged from another list or program means nothing here.
    return event.mimeData()->hasFormat(indexType) && event.mimeData()->data(rowType) == m_token;
}

void SceneColorSlots::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(*event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void SceneColorSlots::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrag(*event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SceneColorSlots::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    const auto move = droppedMove(*event->mimeData(), slotAt(event->position().toPoint()),
                                  std::min(m_colours.size(), m_slots.size()));
    if (!move) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // A colour dropped on its own place is an accepted drop but no change, so the owner hears
    // nothing.
    if (move->first != move->second) {
        emit colorMoved(move->first, move->second);
    }
}
