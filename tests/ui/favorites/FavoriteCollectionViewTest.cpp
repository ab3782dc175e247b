#include "ui/favorites/FavoriteCollectionView.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/ui/DesktopDrag.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteCollectionViewItem.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString letterDragType = QStringLiteral("com.example.letter.index");

// Favourites named by letters in five slots: the favourites first, then the add slot, then empty ones. Every click
// and move is recorded; the model keeps its order until a move arrives.
class LetterSlots final : public FavoriteCollectionView::DataSource {
public:
    int numberOfItems() override { return 5; }
    int numberOfFavorites() override { return static_cast<int>(letters.size()); }
    void configureItem(FavoriteActionView& view, int index) override
    {
        if (index < letters.size()) {
            view.setAccessibleName(letters.at(index));
            view.setColorIndex(index);
            view.setAction([this, index](FavoriteActionView*) { clicked.append(letters.at(index)); });
        } else if (index == letters.size()) {
            view.setAddAction([this](FavoriteActionView*) { clicked.append(QStringLiteral("+")); });
            view.setAccessibleName(QStringLiteral("+"));
        } else {
            view.setAccessibleName(QStringLiteral("-"));
        }
    }
    bool moveFavorite(int from, int to) override
    {
        moves.append({from, to});
        if (from < 0 || from >= letters.size()) {
            return false;
        }
        letters.move(from, to);
        return true;
    }

    QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QStringList clicked;
    QList<std::pair<int, int>> moves;
};

class FavoriteCollectionViewTest : public ::testing::Test {
protected:
    FavoriteCollectionViewTest()
    {
        letterView.setItemSpacing(2);
        letterView.reloadData();
        letterView.adjustSize();
    }

    // What the slots show, left to right: a favourite's letter, "+" for the add slot.
    QString shownLetters() const
    {
        QString shown;
        for (FavoriteCollectionViewItem* item : letterView.visibleItems()) {
            shown += item->favoriteActionView()->accessibleName();
        }
        return shown;
    }

    QString modelLetters() const { return letterSlots.letters.join(QString()); }

    // The middle of the slot at the place shown, in the view's coordinates.
    QPoint slotMiddle(int place) const { return letterView.visibleItems().at(place)->geometry().center(); }

    // Presses on the slot, moves far enough to drag and lets go; while the drag runs, the runner plays the desktop.
    void dragSlot(int index, const std::function<Qt::DropAction(QDrag&)>& runner)
    {
        runs = 0;
        letterView.setDragRunner([this, runner](QDrag& drag) {
            ++runs;
            return runner(drag);
        });
        FavoriteActionView& view = *letterView.item(index)->favoriteActionView();
        WidgetInput::drag(view, QPoint(16, 16), QPoint(16 + 20, 16), 2);
    }

    LetterSlots letterSlots;
    FavoriteCollectionView letterView{letterSlots, letterDragType};
    int runs = 0;
};

TEST_F(FavoriteCollectionViewTest, ADroppedFavoriteTakesThePlaceItWasShownAt)
{
    struct Case {
        int from;
        // Where the pointer ends, by the slot under it.
        int over;
        const char* order;
    };
    // Behind the last favourite (the add slot, an empty slot) is the last place; its own place changes nothing.
    const Case cases[] = {
        {0, 4, "BCA"}, {0, 3, "BCA"}, {0, 2, "BCA"}, {2, 0, "CAB"}, {1, 1, "ABC"}, {1, 2, "ACB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " over " << c.over);
        letterSlots.letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        letterView.reloadData();
        std::optional<int> carried;
        QStringList shownWhileDragging;
        dragSlot(c.from, [&](QDrag& drag) {
            EXPECT_EQ(letterView.draggedItem(), letterView.item(c.from));
            carried = letterView.draggedIndex(*drag.mimeData());
            const Qt::DropAction ended = DesktopDrag::carry(drag, letterView, {slotMiddle(c.from), slotMiddle(c.over)});
            return ended;
        });
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(carried, c.from);
        EXPECT_EQ(modelLetters(), QLatin1String(c.order));
        // Afterwards the slots show the model again, in their own order, and the drag is over.
        EXPECT_EQ(shownLetters(), QLatin1String(c.order) + QStringLiteral("+-"));
        EXPECT_EQ(letterView.visibleItems().first(), letterView.item(0));
        EXPECT_EQ(letterView.draggedItem(), nullptr);
        // The release that ended the drag clicked nothing.
        EXPECT_TRUE(letterSlots.clicked.isEmpty());
    }
}

TEST_F(FavoriteCollectionViewTest, WhileDraggingTheSlotsShowTheOrderADropWouldGiveUntilTheDragEnds)
{
    QString shownOverTheAddSlot;
    dragSlot(0, [&](QDrag& drag) {
        QDragEnterEvent enter(slotMiddle(0), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&letterView, &enter);
        QDragMoveEvent move(slotMiddle(3), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&letterView, &move);
        EXPECT_TRUE(move.isAccepted());
        shownOverTheAddSlot = shownLetters();
        // The user lets go away from the row: the desktop leaves it and nothing is dropped.
        QDragLeaveEvent leave;
        QApplication::sendEvent(&letterView, &leave);
        return Qt::IgnoreAction;
    });
    EXPECT_EQ(shownOverTheAddSlot, QStringLiteral("BCA+-"));
    EXPECT_TRUE(letterSlots.moves.isEmpty());
    EXPECT_EQ(shownLetters(), QStringLiteral("ABC+-"));
}

TEST_F(FavoriteCollectionViewTest, OnlyAFavoriteCanBeDraggedAndAPressWithoutMovingClicks)
{
    dragSlot(4, [](QDrag&) { return Qt::IgnoreAction; });
    dragSlot(3, [](QDrag&) { return Qt::IgnoreAction; });
    EXPECT_EQ(runs, 0);
    // Not dragged, the add slot was clicked as usual.
    EXPECT_EQ(letterSlots.clicked, QStringList{QStringLiteral("+")});

    letterSlots.clicked.clear();
    FavoriteActionView& favourite = *letterView.item(1)->favoriteActionView();
    WidgetInput::drag(favourite, QPoint(16, 16), QPoint(18, 16), 1);
    EXPECT_EQ(letterSlots.clicked, QStringList{QStringLiteral("B")});
    EXPECT_EQ(letterView.pasteboardWriter(3), nullptr);
    EXPECT_EQ(letterView.pasteboardWriter(4), nullptr);
}

TEST_F(FavoriteCollectionViewTest, OnlyItsOwnDragWithOneIndexIsTaken)
{
    // A drag from elsewhere carries the type, but no favourite of this row is being dragged.
    QDrag foreign(&letterView);
    auto* data = new QMimeData;
    data->setData(letterDragType, "0");
    foreign.setMimeData(data);
    EXPECT_EQ(DesktopDrag::carry(foreign, letterView, {slotMiddle(0), slotMiddle(2)}), Qt::IgnoreAction);
    EXPECT_TRUE(letterSlots.moves.isEmpty());

    // Its own drag whose payload no longer reads as one position is refused.
    for (const QByteArray& payload : {QByteArray("x"), QByteArray("1,2"), QByteArray(""), QByteArray("99999999999")}) {
        SCOPED_TRACE(payload.toStdString());
        Qt::DropAction ended = Qt::CopyAction;
        dragSlot(0, [&](QDrag& drag) {
            drag.mimeData()->setData(letterDragType, payload);
            ended = DesktopDrag::carry(drag, letterView, {slotMiddle(0), slotMiddle(2)});
            return ended;
        });
        EXPECT_EQ(ended, Qt::IgnoreAction);
        EXPECT_TRUE(letterSlots.moves.isEmpty());
        EXPECT_EQ(shownLetters(), QStringLiteral("ABC+-"));
    }

    // A signed decimal is a position; the model decides what it takes.
    QMimeData signedIndex;
    signedIndex.setData(letterDragType, "+2");
    EXPECT_EQ(letterView.draggedIndex(signedIndex), 2);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
