/*
 * Drives sliders with mouse, keys, code and the accessibility interface, and checks the value that
 * results and who hears of it. Input from the user or an assistive tool changes the value and
 * sends the action, during which the slider tells what kind of event caused it; a value set in
 * code sends no action. Further tests cover drags cut short by disabling, hiding or destroying the
 * slider, the maximum mark that the cell lays out, and a base colour bound to another object's
 * property.
 */
#include "ui/sliders/TooltipSlider.h"
#include "tests/support/ui/AccessibleEventRecorder.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/HueSliderCell.h"
#include "ui/sliders/IntegerSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A slider 220 points wide: its knob's centre travels from x = 10 to x = 210.
class TooltipSliderInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_slider.resize(220, 21);
        m_slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_slider));
        // The kind is read while the action is being delivered, because the slider resets it to
        // none afterwards; looking it up later would lose it.
        QObject::connect(&m_slider, &TooltipSlider::action, &m_slider, [this](TooltipSlider* sender) {
            m_actions.push_back({sender->currentEvent(), sender->doubleValue()});
        });
    }

    struct Action {
        TooltipSlider::EventKind kind;
        double value;
    };

    TooltipSlider m_slider{std::make_unique<HueSliderCell>()};
    std::vector<Action> m_actions;
};

TEST_F(TooltipSliderInput, PressDragAndReleaseSendTheActionWithTheirKinds)
{
    // With 200 points of travel from x = 10, x = 60 gives (60 - 10) / 200 = 0.25 and x = 110 gives
    // 0.5.
    QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(&m_slider, QPoint(110, 10));
    QTest::mouseMove(&m_slider, QPoint(400, 10));
    QTest::mouseRelease(&m_slider, Qt::LeftButton, {}, QPoint(400, 10));

    ASSERT_EQ(m_actions.size(), 4u);
    EXPECT_EQ(m_actions[0].kind, TooltipSlider::EventKind::mouseDown);
    EXPECT_DOUBLE_EQ(m_actions[0].value, 0.25);
    EXPECT_EQ(m_actions[1].kind, TooltipSlider::EventKind::other);
    EXPECT_DOUBLE_EQ(m_actions[1].value, 0.5);
    // Dragged past the end, the value stops at the maximum.
    EXPECT_DOUBLE_EQ(m_actions[2].value, 1.0);
    EXPECT_EQ(m_actions[3].kind, TooltipSlider::EventKind::mouseUp);
    // Between events there is no current kind, so receivers have to ask for it inside the action.
    EXPECT_EQ(m_slider.currentEvent(), TooltipSlider::EventKind::none);
}

TEST_F(TooltipSliderInput, RightToLeftPutsTheMinimumAtTheRight)
{
    m_slider.setLayoutDirection(Qt::RightToLeft);
    QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseRelease(&m_slider, Qt::LeftButton, {}, QPoint(60, 10));
    // The same press gives 0.25 from left to right; mirrored it is 1 - 0.25 = 0.75, and the left
    // arrow now raises the value.
    EXPECT_DOUBLE_EQ(m_slider.doubleValue(), 0.75);
    QTest::keyClick(&m_slider, Qt::Key_Left);
    EXPECT_NEAR(m_slider.doubleValue(), 0.76, 1e-9);
}

TEST_F(TooltipSliderInput, KeyboardMovesTheValueAndSendsTheAction)
{
    struct Case {
        Qt::Key key;
        double expected;
    };
    m_slider.setDoubleValue(0.5);
    // The order matters, as each key starts from the value the one before left: arrows step by
    // 0.01, the page keys by 0.1. Each entry must change the value, or no action would be sent and
    // the kind checked would be that of an earlier key.
    const Case cases[] = {
        {Qt::Key_Right, 0.51}, {Qt::Key_Up, 0.52},      {Qt::Key_Left, 0.51}, {Qt::Key_Down, 0.50},
        {Qt::Key_PageUp, 0.6}, {Qt::Key_PageDown, 0.5}, {Qt::Key_End, 1.0},   {Qt::Key_Home, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QTest::keyClick(&m_slider, c.key);
        // Repeated steps of 0.01 gather rounding errors, so the values are not compared exactly.
        EXPECT_NEAR(m_slider.doubleValue(), c.expected, 1e-9);
        EXPECT_EQ(m_actions.back().kind, TooltipSlider::EventKind::other);
    }
    // At the minimum, another step down changes nothing and sends nothing.
    const std::size_t sent = m_actions.size();
    QTest::keyClick(&m_slider, Qt::Key_Down);
    EXPECT_EQ(m_actions.size(), sent);
}

TEST_F(TooltipSliderInput, TickMarkValuesOnlySnapsUserChanges)
{
    // The remote's target brightness: 40 to 1000 lux in steps of 20.
    m_slider.setRange(40, 1000);
    // 49 marks leave 48 gaps over 1000 - 40 = 960, which makes 20 a gap.
    m_slider.setNumberOfTickMarks(49);
    m_slider.setAllowsTickMarkValuesOnly(true);
    // x = 61 is 51 / 200 = 0.255 of the way, or 40 + 244.8 = 284.8, and the nearest mark is 280.
    // The arrow key then goes one whole mark on.
    QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(61, 10));
    EXPECT_DOUBLE_EQ(m_slider.doubleValue(), 280.0);
    QTest::keyClick(&m_slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(m_slider.doubleValue(), 300.0);
    // Values set in code are kept as they are.
    m_slider.setDoubleValue(333);
    EXPECT_DOUBLE_EQ(m_slider.doubleValue(), 333.0);
}

// The slider of a scene step's seconds: whatever the mouse or a key does, it lands on whole numbers, one arrow key a
// second, and it says its value as its owner writes it, to screen readers too. It tells a drag from other changes.
TEST(IntegerSliderInput, LandsOnWholeNumbersAndSaysThemAsItsOwnerWritesThem)
{
    IntegerSlider slider;
    slider.setRange(1, 60);
    slider.setValueText([](int seconds) { return QStringLiteral("%1s").arg(seconds); });
    slider.resize(220, 21);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    std::vector<std::pair<double, bool>> actions;
    QObject::connect(&slider, &TooltipSlider::action, &slider, [&actions](TooltipSlider* sender) {
        // The tracking state is stored with each value because it has changed by the time the test
        // looks at the list.
        actions.emplace_back(sender->doubleValue(), sender->isTracking());
    });

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(63, 10));
    QTest::mouseMove(&slider, QPoint(97, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(97, 10));
    ASSERT_EQ(actions.size(), 3u);
    for (const auto& [value, tracking] : actions) {
        EXPECT_EQ(value, std::round(value));
    }
    EXPECT_TRUE(actions[0].second && actions[1].second);
    // Tracking has already ended when the release sends its action, so a receiver can take that
    // value as the final one.
    EXPECT_FALSE(actions[2].second) << "released";
    // The dragged value is read back rather than written as a number, so the key check does not
    // depend on where exactly the knob travels.
    const int dragged = slider.value();
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), dragged + 1);
    EXPECT_FALSE(actions.back().second);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("%1s").arg(dragged + 1));
    // An assistive tool may write a fraction; it lands on a whole number as mouse input does, and
    // the stored double holds no hidden 12.4.
    accessible->valueInterface()->setCurrentValue(12.4);
    EXPECT_EQ(slider.value(), 12);
    EXPECT_EQ(slider.doubleValue(), 12.0);

    // A range the wrong way round is its minimum alone.
    slider.setRange(5, 2);
    EXPECT_EQ(slider.minimum(), 5);
    EXPECT_EQ(slider.maximum(), 5);
    EXPECT_EQ(slider.value(), 5);
}

// A slider that a cover disables, or that goes out of sight, while the mouse is down never hears the release: the
// drag ends there, as the release would have ended it (hidden, from the event loop), and the keyboard works as
// before.
TEST(TooltipSliderCutShort, DisablingOrHidingMidDragEndsTheDragAsAReleaseWould)
{
    // Each entry acts on the parent row and not on the slider, which learns of the change through
    // its parent. Passing true covers the slider, false uncovers it.
    const std::pair<const char*, std::function<void(QWidget & row, bool cut)>> cuts[] = {
        {"its row disabled", [](QWidget& row, bool cut) { row.setEnabled(!cut); }},
        {"its row hidden", [](QWidget& row, bool cut) { row.setVisible(!cut); }},
    };
    for (const auto& [name, cutShort] : cuts) {
        SCOPED_TRACE(name);
        QWidget row;
        row.resize(240, 40);
        auto* slider = new TooltipSlider(std::make_unique<HueSliderCell>(), &row);
        slider->setGeometry(10, 10, 220, 21);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        std::vector<TooltipSlider::EventKind> kinds;
        QObject::connect(slider, &TooltipSlider::action, slider,
                         [&kinds](TooltipSlider* sender) { kinds.push_back(sender->currentEvent()); });

        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, 10));
        QTest::mouseMove(slider, QPoint(110, 10));
        cutShort(row, true);
        // Lets queued events run before the kinds are compared, since the end of the drag need not
        // come within the call that hides the row.
        QCoreApplication::processEvents();
        const std::vector<TooltipSlider::EventKind> dragged = {
            TooltipSlider::EventKind::mouseDown, TooltipSlider::EventKind::other, TooltipSlider::EventKind::mouseUp};
        EXPECT_EQ(kinds, dragged);

        // Once uncovered: the lost release changes nothing, and a key is a change of its own.
        cutShort(row, false);
        // The drag has already had its mouseUp, so a release arriving now must not send a second
        // one.
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(110, 10));
        EXPECT_EQ(kinds.size(), 3u);
        // Disabling or hiding can take the keyboard focus away, so it is set again before the key.
        // The value is 0.5 after the drag, which leaves the arrow room for a change.
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        ASSERT_EQ(kinds.size(), 4u);
        EXPECT_EQ(kinds.back(), TooltipSlider::EventKind::other);
    }
}

// A slider that goes with its window mid-drag sends nothing more: the receivers of its action may be half gone.
TEST(TooltipSliderCutShort, ASliderGoingWithItsWindowMidDragSendsNothingMore)
{
    int actions = 0;
    {
        QWidget row;
        auto* slider = new TooltipSlider(std::make_unique<HueSliderCell>(), &row);
        slider->setGeometry(10, 10, 220, 21);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        // The row is the connection's context and is still connected while it deletes its
        // children, so an action sent during the slider's end would be counted.
        QObject::connect(slider, &TooltipSlider::action, &row, [&actions] { ++actions; });
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, 10));
    }
    // Anything the closing window queued runs now, when the slider no longer exists. The one
    // action counted is the press.
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, 1);
}

// Whoever changes the value, a screen reader hears the new one; a value set again unchanged says nothing.
TEST_F(TooltipSliderInput, EveryValueChangeIsAnnouncedToAssistiveTools)
{
    AccessibleEventRecorder recorder;
    m_slider.setDoubleValue(0.3);
    m_slider.setDoubleValue(0.3);
    m_slider.setFocus();
    QTest::keyClick(&m_slider, Qt::Key_End);
    QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(110, 10));
    QTest::mouseRelease(&m_slider, Qt::LeftButton, {}, QPoint(110, 10));
    // Setting 0.3 twice gives one entry, End gives 1.0, and the press at x = 110 gives 0.5. The
    // release at the same place leaves the value alone and adds none.
    EXPECT_EQ(recorder.valueChanges(&m_slider), (QVariantList{0.3, 1.0, 0.5}));
}

TEST_F(TooltipSliderInput, CodeChangesSendNoAction)
{
    QSignalSpy changed(&m_slider, &TooltipSlider::valueChanged);
    m_slider.setDoubleValue(0.3);
    // 7 is beyond the range and becomes 1.0, which still differs from 0.3 and so counts as the
    // second change.
    m_slider.setDoubleValue(7);
    EXPECT_DOUBLE_EQ(m_slider.doubleValue(), 1.0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(m_actions.empty());
}

TEST_F(TooltipSliderInput, MaxStopMarkAppearsAndGoes)
{
    m_slider.resize(220, 45);
    m_slider.setMaxStop(0.6);
    m_slider.setMaxStopLabel(QStringLiteral("MAX"));
    // Held by reference, so the checks after removeMaxStop see the cell's new state and not a copy
    // of the old one.
    const TooltipSliderCell& cell = m_slider.cell();
    ASSERT_FALSE(cell.maxStopMarkRect.isNull());
    // The bar is 216 wide from x = 2: round(129.6) - 0.5 = 129.5 further on.
    EXPECT_DOUBLE_EQ(cell.maxStopMarkRect.x(), 2 + 129.5);
    EXPECT_DOUBLE_EQ(cell.maxStopMarkRect.top(), cell.barRect(true).bottom() + 2);
    EXPECT_EQ(cell.maxStopLabel, QStringLiteral("MAX"));
    EXPECT_TRUE(QRectF(m_slider.rect()).contains(cell.maxStopLabelRect));

    m_slider.removeMaxStop();
    EXPECT_TRUE(cell.maxStopMarkRect.isNull());
    EXPECT_FALSE(m_slider.maxStopLabel().has_value());
    // A stop of zero or less stands for no stop; the label is dropped together with it.
    EXPECT_LE(m_slider.maxStop(), 0.0);
}

TEST_F(TooltipSliderInput, MaxStopMarkInALowControlIsMovedInside)
{
    // The slider keeps the 21 points of height from SetUp, against 45 in the test above, so mark
    // and label have to give up their place under the bar to stay in view.
    m_slider.setMaxStop(0.6);
    m_slider.setMaxStopLabel(QStringLiteral("MAX"));
    const QRectF bounds(m_slider.rect());
    EXPECT_TRUE(bounds.contains(m_slider.cell().maxStopMarkRect));
    EXPECT_TRUE(bounds.contains(m_slider.cell().maxStopLabelRect));
}

TEST_F(TooltipSliderInput, AccessibleAsASliderWithItsValue)
{
    BrightnessSlider slider;
    slider.setAccessibleName(QStringLiteral("Brightness"));
    slider.setDoubleValue(0.555);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Brightness"));
    // The spoken value is the same text as the tooltip's, while the value interface below hands
    // out the plain 0.555.
    EXPECT_EQ(accessible->text(QAccessible::Value), slider.tooltipValue());
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0.555);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.0);

    QSignalSpy actions(&slider, &TooltipSlider::action);
    // Setting the value through accessibility counts as input from the user: it sends the action
    // once, where setDoubleValue sends none.
    value->setCurrentValue(0.25);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.25);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_TRUE(slider.focusPolicy() & Qt::TabFocus);
}

// Stands in for any object that offers a brightnessColor property. The slider is given just the
// object, so the property and its notify signal are what the binding has to work with. A Q_OBJECT
// class defined in a .cpp file also needs the .moc include at the end.
class ColourSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor brightnessColor READ brightnessColor NOTIFY brightnessColorChanged)

public:
    QColor brightnessColor() const { return m_color; }
    void setBrightnessColor(const QColor& color)
    {
        m_color = color;
        emit brightnessColorChanged();
    }

signals:
    void brightnessColorChanged();

private:
    QColor m_color = Qt::blue;
};

TEST(BrightnessSliderBinding, BaseColourFollowsTheBoundPathUntilUnbound)
{
    ColourSource source;
    BrightnessSlider slider;
    slider.bindBaseColor(&source);
    // Binding takes over the current colour at once, without waiting for a first change.
    EXPECT_EQ(slider.baseColor(), QColor(Qt::blue));
    source.setBrightnessColor(Qt::green);
    EXPECT_EQ(slider.baseColor(), QColor(Qt::green));

    // Unbinding keeps the last colour, green, and the later red no longer arrives.
    slider.unbindBaseColor();
    source.setBrightnessColor(Qt::red);
    EXPECT_EQ(slider.baseColor(), QColor(Qt::green));
}

TEST(BrightnessSliderBinding, SliderGoneFirstEndsTheBinding)
{
    ColourSource source;
    {
        BrightnessSlider slider;
        slider.bindBaseColor(&source);
    }
    // The source outlives the slider here, so a connection left behind would call into a destroyed
    // object. Getting past this line without a crash is the whole check.
    source.setBrightnessColor(Qt::red);
    SUCCEED();
}

#include "TooltipSliderTest.moc"

} // namespace LUMIDOCK_UNITY_ID
} // namespace
