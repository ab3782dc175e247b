/*
 * Checks how the scene parameter grid places its rows, computes and paints the rectangles behind
 * groups of rows, and disposes of rows. The fixture fixes a width of 200 and a row spacing of 4,
 * on which the expected numbers rest. Rows are added first and configured through the returned row
 * object, and the results are read straight from the grid without showing it. Removal happens in
 * two stages: the views leave the grid at once and are destroyed when deferred deletes run.
 */
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "tests/support/ui/TransparentRender.h"
#include "ui/sceneparameters/SceneParametersGridRow.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using RowRange = SceneParametersGridView::RowRange;

// The defaults describe a plain visible row, so an empty {} in the tables below means 24 high
// without paddings.
struct RowSpec {
    double height = 24;
    double topPadding = 0;
    double bottomPadding = 0;
    bool hidden = false;
};

class SceneParametersGridViewTest : public ::testing::Test {
protected:
    SceneParametersGridViewTest()
    {
        grid.resize(200, 300);
        grid.setRowSpacing(4);
    }

    void addRows(const QList<RowSpec>& specs)
    {
        for (const RowSpec& spec : specs) {
            // The grid takes over the cell widgets and deletes them when their row is removed.
            SceneParametersGridRow* row = grid.addRow({new QWidget(), new QWidget()});
            row->setHeight(spec.height);
            row->setTopPadding(spec.topPadding);
            row->setBottomPadding(spec.bottomPadding);
            row->setHidden(spec.hidden);
        }
    }

    SceneParametersGridView grid;
};

TEST_F(SceneParametersGridViewTest, GroupRectangleCountsShownRowsOnly)
{
    struct Case {
        const char* name;
        QList<RowSpec> rows;
        RowRange range;
        std::optional<QRectF> expected;
    };
    const RowSpec hidden{24, 0, 0, true};
    // Ranges leave out their end and count shown rows, so {0, 2} means the first two visible rows
    // even with a hidden one before or between them. Two plain rows take 2 * (24 + 4) = 56.
    // Starting at -2 and inset by 1 they span -1 to 53, cut at the top to 0 to 53. For {2, 3} the
    // row starts at 56, giving 55 to 81, a height of 26. The width is 200 - 2 * 8 = 184.
    const Case cases[] = {
        // Each row adds its height and one spacing; the rectangle starts half a spacing above the first row and is
        // inset by 8 at the sides and a quarter spacing at top and bottom, but never reaches above the grid.
        {"two rows", {{}, {}, {}}, {0, 2}, QRectF(8, 0, 184, 53)},
        {"hidden row before the group", {hidden, {}, {}}, {0, 2}, QRectF(8, 0, 184, 53)},
        {"hidden row inside the group", {{}, hidden, {}}, {0, 2}, QRectF(8, 0, 184, 53)},
        {"second group", {{}, {}, {}}, {2, 3}, QRectF(8, 55, 184, 26)},
        {"paddings left out", {{24, 8, 0}, {24, 0, 8}}, {0, 2}, QRectF(8, 7, 184, 54)},
        {"after a padded row", {{24, 8, 8}, {}}, {1, 2}, QRectF(8, 43, 184, 26)},
        {"beyond the last shown row", {{}, hidden}, {1, 3}, std::nullopt},
        {"empty grid", {}, {0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The grid is shared by the cases, so the rows of the previous one have to go first.
        grid.removeAllRows();
        addRows(c.rows);
        EXPECT_EQ(grid.groupRect(c.range), c.expected) << c.name;
    }
}

TEST_F(SceneParametersGridViewTest, EmptyingRemovesEveryRowWithItsViews)
{
    // QPointer turns null when its widget is destroyed, which lets the test tell removed from
    // deleted.
    QPointer<QLabel> title = new QLabel(QStringLiteral("Speed:"));
    QPointer<QLabel> editor = new QLabel(QStringLiteral("slider"));
    QPointer<QLabel> merged = new QLabel(QStringLiteral("hint"));
    grid.addRow({title, editor});
    SceneParametersGridRow* hint = grid.addRow({merged, nullptr});
    hint->mergeCells(0, 2);
    ASSERT_EQ(grid.numberOfRows(), 2);

    grid.removeAllRows();
    // Rows with merged cells go too, not only the ordinary ones: nothing stays behind for the window's life.
    EXPECT_EQ(grid.numberOfRows(), 0);
    EXPECT_TRUE(grid.findChildren<QWidget*>().isEmpty());
    // No event loop runs in the test, so the deferred deletes are delivered by hand. The check
    // above comes first because the views must have left the grid before that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(title.isNull());
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(merged.isNull());

    grid.addRow({new QWidget(), new QWidget()})->setHeight(24);
    grid.setGroupedRows(QList<RowRange>{{0, 1}});
    // One row of 24 + 4 spans -1 to 25 after the inset and is cut to 0 to 25.
    EXPECT_EQ(grid.groupRect({0, 1}), QRectF(8, 0, 184, 25)); // new rows start at the top again
}

TEST_F(SceneParametersGridViewTest, LaysOutTitleColumnAndCentredMergedCells)
{
    auto* shortTitle = new QLabel(QStringLiteral("Hue:"));
    auto* longTitle = new QLabel(QStringLiteral("Transition Speed:"));
    auto* hint = new QLabel(QStringLiteral("A hint"));
    auto* firstEditor = new QWidget();
    grid.addRow({shortTitle, firstEditor})->setHeight(24);
    grid.addRow({longTitle, new QWidget()})->setHeight(40);
    SceneParametersGridRow* hintRow = grid.addRow({hint, nullptr});
    hintRow->mergeCells(0, 2);
    hintRow->setTopPadding(8);

    // The wider title sets the width of the whole column, so the short title is stretched to it.
    const int titleWidth = longTitle->sizeHint().width();
    EXPECT_EQ(shortTitle->width(), titleWidth);
    EXPECT_EQ(longTitle->geometry().top(), 28);
    EXPECT_EQ(longTitle->height(), 40);
    // 8 at the side, then the title column, then a gap of 8 between the columns.
    EXPECT_EQ(firstEditor->x(), 8 + titleWidth + 8);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1.
    EXPECT_EQ(firstEditor->geometry().right(), 200 - 8 - 1);
    // The merged cell spans both columns, centred at its own width, below its top padding.
    EXPECT_NEAR(hint->geometry().center().x(), 100, 1);
    // The first row takes 24 + 4 = 28, the second 40 + 4 = 44, and the hint's own top padding adds
    // 8, so it starts at 80.
    EXPECT_EQ(hint->y(), 28 + 44 + 8);
    // No height was set for the hint row, so the label's size hint counts. The last row adds its
    // spacing too.
    EXPECT_EQ(grid.sizeHint().height(), 28 + 44 + 8 + hint->sizeHint().height() + 4);
}

TEST_F(SceneParametersGridViewTest, DrawsGroupBackgroundsOnly)
{
    addRows({{}, {}, {}, {}});
    grid.setGroupedRows(std::nullopt);
    EXPECT_EQ(renderTransparent(grid).pixelColor(100, 12).alpha(), 0);
    // The first group is painted from 0 to 25 and the second, rows 2 and 3, from 55 to 109. The
    // sampled heights 12 and 80 fall inside them, 40 between them and 140 below both.
    grid.setGroupedRows(QList<RowRange>{{0, 1}, {2, 4}});
    const QImage image = renderTransparent(grid);
    EXPECT_GT(image.pixelColor(100, 12).alpha(), 0); // row 0
    EXPECT_EQ(image.pixelColor(100, 40).alpha(), 0); // row 1, in no group
    EXPECT_GT(image.pixelColor(100, 80).alpha(), 0); // rows 2 and 3
    EXPECT_EQ(image.pixelColor(2, 12).alpha(), 0);   // 8 in from the sides
    EXPECT_EQ(image.pixelColor(100, 140).alpha(), 0);
}

TEST_F(SceneParametersGridViewTest, RemovingOneRowAndOutOfRangeIndexes)
{
    QPointer<QWidget> second = new QWidget();
    addRows({{}});
    // A row may have fewer cells than the grid has columns; the column count stays at 2.
    grid.addRow({second});
    EXPECT_EQ(grid.numberOfColumns(), 2);
    // Indexes outside the rows are ignored on removal, and asking for such a row gives null.
    grid.removeRow(5);
    grid.removeRow(-1);
    EXPECT_EQ(grid.row(7), nullptr);
    EXPECT_EQ(grid.numberOfRows(), 2);
    grid.removeRow(1);
    EXPECT_EQ(grid.numberOfRows(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

TEST_F(SceneParametersGridViewTest, AccessibleAsANamedContainer)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Scene Parameters"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
