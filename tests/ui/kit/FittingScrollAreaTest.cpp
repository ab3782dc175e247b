#include "ui/kit/FittingScrollArea.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A control that would take 120 points of height but can be squeezed to 10, as a colour picker can.
class ShrinkableBlock final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, 120}; }
    QSize minimumSizeHint() const override { return {40, 10}; }
};

class FittingScrollAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        for (ShrinkableBlock*& block : m_blocks) {
            block = new ShrinkableBlock(content);
            layout->addWidget(block);
        }
        m_area.setContent(content);
        m_area.resize(300, 200);
        m_area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_area));
    }

    // Until the posted layout requests and resizes have run.
    void settle() { QApplication::processEvents(); }

    FittingScrollArea m_area;
    std::array<ShrinkableBlock*, 3> m_blocks{};
};

TEST_F(FittingScrollAreaTest, ContentTallerThanTheViewScrollsAtItsFullHeight)
{
    settle();
    for (const ShrinkableBlock* block : m_blocks) {
        EXPECT_GE(block->height(), block->sizeHint().height());
    }
    EXPECT_GT(m_area.verticalScrollBar()->maximum(), 0);
    // As wide as the view beside the scroll bar: the controls stretch across, nothing scrolls sideways.
    EXPECT_EQ(m_area.widget()->width(), m_area.viewport()->width());
    EXPECT_EQ(m_area.horizontalScrollBar()->maximum(), 0);

    m_area.verticalScrollBar()->setValue(m_area.verticalScrollBar()->maximum());
    EXPECT_EQ(m_area.widget()->geometry().bottom(), m_area.viewport()->height() - 1);
}

TEST_F(FittingScrollAreaTest, ContentThatFitsFillsTheViewAndFollowsItsRows)
{
    m_blocks[1]->hide();
    m_blocks[2]->hide();
    settle();
    // One block fits: the content takes the whole view, without a scroll bar.
    EXPECT_EQ(m_area.widget()->size(), m_area.viewport()->size());
    EXPECT_EQ(m_area.verticalScrollBar()->maximum(), 0);

    // A row shown again makes the content taller at once, with no resize of the view.
    m_blocks[1]->show();
    settle();
    EXPECT_GE(m_blocks[1]->height(), m_blocks[1]->sizeHint().height());
    EXPECT_GT(m_area.verticalScrollBar()->maximum(), 0);

    // A taller view leaves nothing to scroll.
    m_area.resize(300, 600);
    settle();
    EXPECT_EQ(m_area.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(m_area.widget()->size(), m_area.viewport()->size());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
