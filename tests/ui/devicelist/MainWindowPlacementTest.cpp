// The main window stays inside its screen's available area wherever it opens and however tall its rows make it.

#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicelist/VerticalOnlyScrollView.h"
#include "ui/kit/WindowPlacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(WindowPlacementTest, FramesAreMovedAndShrunkIntoTheArea)
{
    // A screen with a 30 px panel at its top.
    const QRect area(0, 30, 1000, 770);
    const struct {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        {"inside stays", QRect(100, 100, 360, 400), QRect(100, 100, 360, 400)},
        {"above the top comes down", QRect(0, -39, 360, 451), QRect(0, 30, 360, 451)},
        {"below the bottom comes up", QRect(100, 700, 360, 400), QRect(100, 400, 360, 400)},
        {"past the left edge comes in", QRect(-50, 100, 360, 400), QRect(0, 100, 360, 400)},
        {"past the right edge comes in", QRect(900, 100, 360, 400), QRect(640, 100, 360, 400)},
        {"taller than the area fills its height", QRect(100, 0, 360, 900), QRect(100, 30, 360, 770)},
        {"on another screen comes over", QRect(2000, 2000, 360, 400), QRect(640, 400, 360, 400)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlacement::fitted(c.frame, area), c.expected) << c.name;
    }
    EXPECT_EQ(WindowPlacement::centred(QSize(360, 400), area), QRect(320, 215, 360, 400));
    EXPECT_EQ(WindowPlacement::centred(QSize(360, 900), area), QRect(320, 30, 360, 770));
}

class MainWindowPlacementTest : public DeviceManagerFixture {
protected:
    static QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Zooming grows the window about its middle as far as the screen allows: a window at the screen's top edge grows
// downwards instead of above the edge, and one too tall for the screen is as tall as the screen.
TEST_F(MainWindowPlacementTest, ZoomKeepsTheWindowInsideTheScreen)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo", "Vantor Kesh"});
    // Controlled: no line above the rows.
    m_rig.manager().start();
    const QRect area = availableArea();
    const int height = 3 * (PlainDeviceCell::rowHeight + LumidockViewController::rowSpacing) +
                       LumidockViewController::windowTopBarHeight;
    ASSERT_LT(height, area.height()) << "the offscreen screen is large enough for three rows";
    const struct {
        const char* name;
        QRect start;
        QRect expected;
    } cases[] = {
        {"about the centre where it fits", QRect(100, area.top() + 300, 360, 200),
         QRect(100, area.top() + 300 - (height - 200) / 2, 360, height)},
        {"at the top edge", QRect(0, area.top(), 360, 100), QRect(0, area.top(), 360, height)},
        {"at the bottom edge", QRect(0, area.bottom() - 99, 360, 100),
         QRect(0, area.bottom() + 1 - height, 360, height)},
    };
    for (const auto& c : cases) {
        LumidockWindowController controller(m_rig.manager());
        controller.window()->setGeometry(c.start);
        EXPECT_EQ(controller.standardFrame(), c.expected) << c.name;
        controller.zoom();
        EXPECT_EQ(controller.window()->geometry(), c.expected) << c.name;
    }
}

// The first time the window opens in the middle of the screen; later where it was left, brought inside the screen
// when the screen changed meanwhile.
TEST_F(MainWindowPlacementTest, OpensCentredOrWhereItWasLeft)
{
    const QRect area = availableArea();
    LumidockWindowController first(m_rig.manager());
    first.place(std::nullopt);
    const QRect centred = first.window()->geometry();
    EXPECT_EQ(centred, WindowPlacement::centred(centred.size(), area));

    const QRect left(area.left() + 40, area.top() + 60, 360, 300);
    LumidockWindowController second(m_rig.manager());
    second.place(left);
    EXPECT_EQ(second.window()->geometry(), left);
    EXPECT_EQ(second.placement(), left);

    LumidockWindowController third(m_rig.manager());
    third.place(QRect(area.right() + 500, area.top() - 200, 360, 300));
    EXPECT_EQ(third.window()->geometry(), QRect(area.right() + 1 - 360, area.top(), 360, 300));
}

// While light control is off a line above the rows says so: a window that opens makes room for it, and one that
// shows grows by it as it comes and gives the height back as it goes, within the screen. The last light's controls
// never fall under the bottom edge behind a scroll bar.
TEST_F(MainWindowPlacementTest, TheWindowMakesRoomForTheLineThatSaysLightControlIsOff)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo", "Vantor Kesh"});
    m_rig.manager().start();
    LumidockWindowController controller(m_rig.manager());
    const LumidockViewController& list = *controller.contentViewController();
    const auto rowsFit = [&list] {
        const QScrollBar* bar = list.scrollView()->verticalScrollBar();
        return waitUntil([bar] { return bar->maximum() == 0; }, std::chrono::seconds(5));
    };
    controller.place(std::nullopt);
    controller.zoom();
    controller.showWindow();
    ASSERT_TRUE(WidgetInput::showActive(*controller.window()));
    const int controlledHeight = controller.window()->height();
    EXPECT_TRUE(rowsFit());

    m_rig.manager().stop();
    ASSERT_TRUE(list.lightControlOffNotice()->isVisible());
    const int noticeHeight = list.lightControlOffNotice()->height();
    EXPECT_GT(noticeHeight, 0);
    EXPECT_EQ(controller.window()->height(), controlledHeight + list.lightControlNoticeHeight());
    EXPECT_TRUE(rowsFit()) << "the notice took " << noticeHeight << " px of the rows";
    EXPECT_TRUE(availableArea().contains(controller.window()->geometry()));

    m_rig.manager().start();
    EXPECT_EQ(controller.window()->height(), controlledHeight);
    EXPECT_TRUE(rowsFit());

    // Opened while light control is off.
    m_rig.manager().stop();
    LumidockWindowController opened(m_rig.manager());
    opened.place(std::nullopt);
    opened.zoom();
    opened.showWindow();
    ASSERT_TRUE(WidgetInput::showActive(*opened.window()));
    EXPECT_EQ(opened.window()->height(), controlledHeight + opened.contentViewController()->lightControlNoticeHeight());
    const QScrollBar* bar = opened.contentViewController()->scrollView()->verticalScrollBar();
    EXPECT_TRUE(waitUntil([bar] { return bar->maximum() == 0; }, std::chrono::seconds(5)));
}

// Bringing the window to the front brings a minimised one back.
TEST_F(MainWindowPlacementTest, ShowingAMinimisedWindowBringsItBack)
{
    LumidockWindowController controller(m_rig.manager());
    controller.showWindow();
    controller.window()->showMinimized();
    ASSERT_TRUE(controller.window()->isMinimized());
    controller.showWindow();
    EXPECT_FALSE(controller.window()->isMinimized());
    EXPECT_TRUE(controller.window()->isVisible());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
