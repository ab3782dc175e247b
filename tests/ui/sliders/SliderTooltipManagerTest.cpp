/*
 * Follows the value label that a slider's actions bring up: a mouse press creates it, drags and
 * keys update it, and after the release it fades out and is deleted. A real slider in a shown view
 * sends its action to the manager, and the tests read the label back from there. Time comes from a
 * manual clock, so a fade moves on when a test advances it.
 */
#include "ui/sliders/SliderTooltipManager.h"
#include "tests/support/timing/ManualClock.h"
#include "ui/sliders/HueSlider.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A row-like view 300 x 100 with a hue slider 220 x 21 at (20, 50), whose action asks the manager to show the
// value label, as the rows and tabs do.
class SliderTooltipManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts are compared literally, as in 180.0°, so the decimal point must not depend on the
        // machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_view.resize(300, 100);
        m_slider = new HueSlider(&m_view);
        m_slider->setGeometry(20, 50, 220, 21);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_manager = std::make_unique<SliderTooltipManager>(&m_view, m_clock);
        // The lambda looks up m_manager at each action, so the manager must exist whenever the
        // slider gets input.
        QObject::connect(m_slider, &TooltipSlider::action, &m_view,
                         [this](TooltipSlider* sender) { m_manager->show(sender); });
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    SliderTooltipTextField* label() const { return m_manager->sliderTooltip(); }
    void press(int x) { QTest::mousePress(m_slider, Qt::LeftButton, {}, QPoint(x, 10)); }
    void drag(int x) { QTest::mouseMove(m_slider, QPoint(x, 10)); }
    void release(int x) { QTest::mouseRelease(m_slider, Qt::LeftButton, {}, QPoint(x, 10)); }
    void finishFade() { m_clock.advance(SliderTooltipManager::fadeDuration); }

    // The clock and the view are declared before the manager and so outlive it; the slider is a
    // child of the view, which deletes it.
    ManualClock m_clock;
    QWidget m_view;
    HueSlider* m_slider = nullptr;
    std::unique_ptr<SliderTooltipManager> m_manager;
};

TEST_F(SliderTooltipManagerTest, LabelLivesFromPressToRelease)
{
    press(60);
    // A QPointer turns null when its object is deleted, so the check after the fade proves the
    // label is gone and not merely forgotten by the manager.
    QPointer<SliderTooltipTextField> first = label();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &m_view);
    EXPECT_EQ(first->text(), m_slider->tooltipValue());
    EXPECT_DOUBLE_EQ(first->opacity(), 0.0);
    finishFade();
    EXPECT_DOUBLE_EQ(first->opacity(), 1.0);

    QStringList texts;
    // The knob's centre travels 200 points from x = 10: x = 110 is (110 - 10) / 200 = 0.5 of 360°,
    // and x = 160 is 0.75 of it.
    drag(110);
    texts << first->text();
    drag(160);
    texts << first->text();
    EXPECT_EQ(texts, QStringList({QStringLiteral("180.0°"), QStringLiteral("270.0°")}));
    EXPECT_EQ(label(), first);
    // Centred over the knob, 30 points above the slider's top.
    const QRectF knob = m_slider->cell().knobRect(true);
    EXPECT_EQ(first->y(), 50 - 30);
    // The knob's rectangle is in slider coordinates and the label's in the view's, so the slider's
    // x of 20 is added; the tolerance covers whole-pixel geometry.
    EXPECT_NEAR(first->geometry().center().x(), 20 + knob.center().x(), 1.0);

    release(160);
    EXPECT_EQ(label(), first);
    m_clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(first->opacity(), 0.0);
    EXPECT_LT(first->opacity(), 1.0);
    finishFade();
    EXPECT_EQ(label(), nullptr);
    EXPECT_EQ(first, nullptr);

    press(60);
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->parentWidget(), &m_view);
}

TEST_F(SliderTooltipManagerTest, KeyboardChangesCreateNoLabelButUpdateAShownOne)
{
    m_slider->setFocus();
    QTest::keyClick(m_slider, Qt::Key_Right);
    EXPECT_EQ(label(), nullptr);

    press(60);
    finishFade();
    QTest::keyClick(m_slider, Qt::Key_Right);
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->text(), m_slider->tooltipValue());
}

TEST_F(SliderTooltipManagerTest, LabelKeepsItsWidestSize)
{
    // x = 210 is the high end of the knob's travel and x = 10 the low end, so a long text gives
    // way to a short one while the label's width must stay.
    press(210);
    const int wide = label()->sizeHint().width();
    drag(10);
    EXPECT_EQ(label()->text(), QStringLiteral("1.0°"));
    EXPECT_EQ(label()->sizeHint().width(), wide);
    EXPECT_EQ(label()->maxContentSize().width(), wide);
}

TEST_F(SliderTooltipManagerTest, LabelStaysInsideTheView)
{
    // At the top of the view, 30 points above the slider would be outside it.
    m_slider->move(20, 5);
    press(214);
    ASSERT_NE(label(), nullptr);
    // Straight above the slider the label's top would be at 5 - 30 = -25.
    EXPECT_TRUE(m_view.rect().contains(label()->geometry()));
}

TEST_F(SliderTooltipManagerTest, PressDuringTheFadeOutShowsTheLabelAgain)
{
    press(60);
    finishFade();
    release(60);
    // The old label still exists here, so the next press meets one on its way out. If the first
    // fade-out ran on to its end, the label would vanish while the button is down.
    m_clock.advance(std::chrono::milliseconds(100));
    press(80);
    finishFade();
    ASSERT_NE(label(), nullptr);
    EXPECT_DOUBLE_EQ(label()->opacity(), 1.0);
    EXPECT_EQ(label()->text(), m_slider->tooltipValue());
    // The new drag's release lets it go as any other.
    release(80);
    finishFade();
    EXPECT_EQ(label(), nullptr);
}

// A key pressed while the label fades out after a release, early or late in the fade, never keeps it on screen.
TEST_F(SliderTooltipManagerTest, AKeyDuringTheFadeOutLetsTheLabelGoAllTheSame)
{
    for (const int afterRelease : {50, 190}) {
        SCOPED_TRACE(afterRelease);
        press(60);
        finishFade();
        release(60);
        m_clock.advance(std::chrono::milliseconds(afterRelease));
        m_slider->setFocus();
        QTest::keyClick(m_slider, Qt::Key_Right);
        // Two full fades are more than is left of the one under way, so a fade that the key had
        // started anew would be over as well.
        finishFade();
        finishFade();
        EXPECT_EQ(label(), nullptr);
    }
}

TEST(SliderTooltipManagerWithoutView, LabelIsNeverAttached)
{
    ManualClock clock;
    auto view = std::make_unique<QWidget>();
    SliderTooltipManager manager(view.get(), clock);
    HueSlider slider;
    // The view goes before the first press, so the manager has to notice that its view is deleted
    // instead of parenting the label to a dangling pointer.
    view.reset();
    QObject::connect(&slider, &TooltipSlider::action, &slider, [&](TooltipSlider* sender) { manager.show(sender); });
    slider.resize(220, 21);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_NE(manager.sliderTooltip(), nullptr);
    EXPECT_EQ(manager.sliderTooltip()->parentWidget(), nullptr);
    EXPECT_FALSE(manager.sliderTooltip()->isVisible());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
