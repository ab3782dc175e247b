#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FavoriteActionView;
class FavoriteCollectionViewItem;
class QDrag;
class QDropEvent;
class QHBoxLayout;
class QMimeData;

// A row of favourite slots whose favourites the user reorders by dragging one onto another place: the favourite
// colours of the colour selection, the colour steps of a scene, the colours of a colour-list parameter. The host (its
// data source) says how many slots there are, configures each slot's action view, says which slots hold a favourite
// and moves its model when a favourite is dropped on another place.
//
// A drag starts when the pointer, pressed on a favourite that may be dragged, moves by the desktop's drag distance;
// the favourite travels as its position, in decimal, under the host's drag type. While it is dragged over the row the
// slots show the order the drop would give (a drop behind the last favourite lands on the last place). Only a drag
// that began in this row is taken. When the drag ends, dropped or not, the slots are configured afresh from the host's
// model, and the release that ended the drag clicks nothing.
class FavoriteCollectionView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoriteCollectionView)

public:
    class DataSource {
    public:
        DataSource() = default;
        virtual ~DataSource() = default;
        DataSource(const DataSource&) = delete;
        DataSource& operator=(const DataSource&) = delete;
        DataSource(DataSource&&) = delete;
        DataSource& operator=(DataSource&&) = delete;

        virtual int numberOfItems() = 0;
        // Slots 0 to this number less one hold the favourites, in order.
        virtual int numberOfFavorites() = 0;
        // The view has been reset by the host, or is fresh; the selection ring is the host's to set.
        virtual void configureItem(FavoriteActionView& view, int index) = 0;
        // A favourite that can be dragged; by default every one.
        virtual bool canDragItem(int index) { return index < numberOfFavorites(); }
        // The favourite at `from` was dropped on place `to` (both below numberOfFavorites(), perhaps equal): true
        // when the drop is taken.
        virtual bool moveFavorite(int from, int to) = 0;
    };

    // Runs a drag the way the desktop does, returning how it ended. The default runs QDrag::exec().
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;

    static constexpr int itemSide = 32;

    // The data source outlives the view.
    FavoriteCollectionView(DataSource& dataSource, QString dragType, QWidget* parent = nullptr);
    ~FavoriteCollectionView() override;

    const QString& dragType() const { return m_dragType; }
    int itemSpacing() const;
    void setItemSpacing(int spacing);
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

    // Makes as many slots as the data source has and configures each.
    void reloadData();
    // The slots in the order shown, which differs from their positions in the model only while a drag rearranges them.
    QList<FavoriteCollectionViewItem*> visibleItems() const;
    // The slot configured for the position in the model; null outside.
    FavoriteCollectionViewItem* item(int index) const;
    // The slot being dragged, while a drag that began here runs.
    FavoriteCollectionViewItem* draggedItem() const;

    // The drag's payload for the favourite at the position; null for a slot without one.
    QMimeData* pasteboardWriter(int index);
    // The slot (in the order shown) under a point of the view: the nearest one along the row.
    int slotAt(QPoint position) const;
    // The position of the favourite the payload carries: a decimal integer with an optional sign under the drag type.
    std::optional<int> draggedIndex(const QMimeData& data) const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void beginDrag(FavoriteCollectionViewItem& item, int index);
    // Where a drop at the point would land, with the dragged slot shown there; nothing when no drop is taken.
    std::optional<int> validateDrop(QPoint position);
    bool followsDrop(QDropEvent& event);
    int indexOf(const QObject* view) const;

    DataSource& m_dataSource;
    QString m_dragType;
    QHBoxLayout* m_layout;
    // In the order of the model's positions.
    QList<FavoriteCollectionViewItem*> m_items;
    DragRunner m_dragRunner;
    QPointer<FavoriteCollectionViewItem> m_draggedItem;
    // The press a drag may start from.
    QPointer<FavoriteActionView> m_pressedView;
    QPoint m_pressPosition;
    bool m_swallowRelease = false;
};
