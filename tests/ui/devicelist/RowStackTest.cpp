#include "ui/devicelist/RowStack.h"
#include "tests/ui/devicelist/RowEvents.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

constexpr int spacing = 2;
constexpr int width = 300;

// A stack of rows of the heights, shown in a window high enough to show them all, with every pending layout and paint
// done.
class RowStackTest : public ::testing::Test {
protected:
    void build(const std::vector<int>& heights)
    {
        m_window.resize(width, 1000);
        m_stack = new RowStack(spacing, &m_window);
        m_stack->resize(width, 1000);
        for (const int height : heights) {
            m_stack->insertRow(m_stack->count(), row(height));
        }
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        settle();
        // A row that is drawn again is seen.
        m_events.clear();
        m_stack->rowAt(0)->update();
        settle();
        ASSERT_EQ(m_events.paints(m_stack->rowAt(0)), 1);
    }

    QWidget* row(int height)
    {
        auto* made = new QWidget(m_stack);
        made->setFixedHeight(height);
        made->setAutoFillBackground(true);
        m_events.watch(made);
        return made;
    }

    void settle() { RowEvents::settle(m_window); }

    // Each row's top and height, top down.
    std::vector<std::pair<int, int>> places() const
    {
        std::vector<std::pair<int, int>> result;
        for (qsizetype index = 0; index < m_stack->count(); ++index) {
            const QRect geometry = m_stack->rowAt(index)->geometry();
            EXPECT_EQ(geometry.width(), width) << "row " << index;
            result.emplace_back(geometry.top(), geometry.height());
        }
        return result;
    }

    QWidget m_window;
    RowStack* m_stack = nullptr;
    RowEvents m_events;
};

struct ChangeCase {
    const char* name;
    std::vector<int> heights;
    // The change: a row of the height comes at the index, or the row at the index goes (height 0), is deleted
    // (height -1) or takes another height (below -1, negated).
    qsizetype index;
    int height;
    std::vector<std::pair<int, int>> places;
    // The rows, by their index before the change, that nothing may reach: neither moved, resized nor drawn.
    std::vector<int> untouched;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowStackChangeTest : public RowStackTest, public ::testing::WithParamInterface<ChangeCase> {};

// A row that comes, goes or changes its height moves the rows below it only; those above, and the stack's bottom
// growing or shrinking out of their way, draw nothing again.
TEST_P(RowStackChangeTest, OnlyTheRowsBelowMove)
{
    const ChangeCase& c = GetParam();
    build(c.heights);
    std::vector<QPointer<QWidget>> before;
    for (qsizetype index = 0; index < m_stack->count(); ++index) {
        before.emplace_back(m_stack->rowAt(index));
    }
    m_events.clear();

    if (c.height > 0) {
        m_stack->insertRow(c.index, row(c.height));
    } else if (c.height == 0) {
        QWidget* gone = m_stack->rowAt(c.index);
        m_stack->removeRow(gone);
        delete gone;
    } else if (c.height == -1) {
        delete m_stack->rowAt(c.index);
    } else {
        m_stack->rowAt(c.index)->setFixedHeight(-c.height);
    }
    settle();

    EXPECT_EQ(places(), c.places);
    int bottom = 0;
    for (const auto& [top, height] : c.places) {
        bottom = top + height + spacing;
    }
    EXPECT_EQ(m_stack->minimumSizeHint().height(), bottom);
    for (const int index : c.untouched) {
        ASSERT_FALSE(before.at(static_cast<std::size_t>(index)).isNull());
        const QWidget* untouched = before.at(static_cast<std::size_t>(index));
        EXPECT_TRUE(m_events.untouched(untouched))
            << "row " << index << ": " << m_events.moves(untouched) << " moves, " << m_events.resizes(untouched)
            << " resizes, " << m_events.paints(untouched) << " paints";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowStackChangeTest,
    ::testing::Values(ChangeCase{"ARowComesAtTheBottom", {40, 60}, 2, 50, {{0, 40}, {42, 60}, {104, 50}}, {0, 1}},
                      ChangeCase{"ARowComesBetween", {40, 60}, 1, 50, {{0, 40}, {42, 50}, {94, 60}}, {0}},
                      ChangeCase{"ARowComesAtTheTop", {40}, 0, 50, {{0, 50}, {52, 40}}, {}},
                      ChangeCase{"TheLastRowGoes", {40, 60, 50}, 2, 0, {{0, 40}, {42, 60}}, {0, 1}},
                      ChangeCase{"ARowBetweenGoes", {40, 60, 50}, 1, 0, {{0, 40}, {42, 50}}, {0}},
                      ChangeCase{"ADeletedRowLeavesNoGap", {40, 60, 50}, 1, -1, {{0, 40}, {42, 50}}, {0}},
                      ChangeCase{"ARowGrows", {40, 60, 50}, 1, -80, {{0, 40}, {42, 80}, {124, 50}}, {0}},
                      ChangeCase{"TheLastRowShrinks", {40, 60, 50}, 2, -30, {{0, 40}, {42, 60}, {104, 30}}, {0, 1}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// The rows take the stack's width as it changes, and the stack asks for the widest row's width.
TEST_F(RowStackTest, RowsFollowTheStacksWidthAndTheWidestRowSetsItsHint)
{
    build({40, 60});
    QWidget* wide = row(30);
    wide->setMinimumWidth(420);
    m_stack->insertRow(1, wide);
    settle();
    EXPECT_EQ(m_stack->minimumSizeHint(), QSize(420, 40 + 30 + 60 + 3 * spacing));

    m_stack->resize(500, m_stack->height());
    for (qsizetype index = 0; index < m_stack->count(); ++index) {
        EXPECT_EQ(m_stack->rowAt(index)->width(), 500) << "row " << index;
    }
    m_stack->removeRow(wide);
    delete wide;
    EXPECT_EQ(m_stack->minimumSizeHint().width(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
