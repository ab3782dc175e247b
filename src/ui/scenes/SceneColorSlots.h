#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

class QHBoxLayout;
class QMimeData;
class QToolButton;

// A row of colour slots, as the scene editor shows the colours of a classic scene and of a script scene's colour list:
// slot i below the number of colours n shows colour i and opens its editor on a click, slot n adds a colour (while
// there is room), and the others stay empty. A colour's context menu deletes it while deleting is allowed. A shown
// colour can be dragged onto another slot of the same row to reorder; the row refuses drags from anywhere else. The
// slots spread over the row's width. The owner keeps the colours: the row only reports what the user asked for.
class SceneColorSlots final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneColorSlots)

public:
    static constexpr int slotSize = 32;
    static constexpr int sideMargin = 16;
    // The dragged colour's index as decimal text.
    static const QString indexType;
    // Which row the colour was dragged from: a token of the row's own.
    static const QString rowType;

    explicit SceneColorSlots(qsizetype slotCount, QWidget* parent = nullptr);

    // The colours in their order; an entry without a colour shows empty and cannot be dragged. Colours beyond the
    // slots are not shown.
    void setColors(const QList<std::optional<QColor>>& colours, bool deletable);
    qsizetype colorCount() const { return m_colours.size(); }
    const QList<QToolButton*>& slotButtons() const { return m_slots; }
    // What dragging the colour at the index carries; the row takes drops of its own drags only.
    QMimeData* dragData(qsizetype index) const;

    // The space between two of `slotCount` slots that fill the width; none for a single slot, which has no neighbour.
    static int slotSpacing(int width, qint64 slotCount);
    // The colour moved by dropping the dragged data on the slot of a row with `count` colours: from where to where.
    // A drop behind the last colour lands on the last place; data without exactly one index inside the colours moves
    // nothing.
    static std::optional<std::pair<qsizetype, qsizetype>> droppedMove(const QMimeData& data, qsizetype slot,
                                                                      qsizetype count);
    // The list with the entry at `from` taken out and put at `to`, or appended when `to` lies behind the rest.
    template <typename T> static QList<T> moved(QList<T> list, qsizetype from, qsizetype to)
    {
        T entry = list.takeAt(from);
        list.insert(std::min(to, list.size()), entry);
        return list;
    }

signals:
    void colorClicked(qsizetype index);
    void addClicked();
    void deleteRequested(qsizetype index);
    void colorMoved(qsizetype from, qsizetype to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool draggable(qsizetype index) const;
    void startDrag(qsizetype index);
    // The slot under the point of this row: the last one starting left of it.
    qsizetype slotAt(const QPoint& position) const;
    bool acceptsDrag(const QDropEvent& event) const;

    QHBoxLayout* m_layout;
    QList<QToolButton*> m_slots;
    QList<std::optional<QColor>> m_colours;
    std::optional<std::pair<qsizetype, QPoint>> m_pressed;
    QByteArray m_token;
};
