#include "ui/kit/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A window that asks for more than the screen opens inside the screen's available area, at the least size it can
// take or more, and keeps what the user does with it afterwards.
TEST(ScreenFitTest, AWindowOpensInsideTheScreenOnlyAtItsFirstShowing)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_FALSE(area.isEmpty());
    QWidget window;
    window.resize(area.width() + 200, area.height() + 100);
    ScreenFit::keepInside(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "at " << window.frameGeometry().width() << "x" << window.frameGeometry().height();

    window.hide();
    window.resize(area.width() + 50, 100);
    window.show();
    EXPECT_EQ(window.width(), area.width() + 50);
}

// A frame is made no larger than the area, around its middle, and moved inside; never below the window's least size,
// and left alone where it fits.
TEST(ScreenFitTest, AWindowsFrameIsShrunkAroundItsMiddleAndMovedInside)
{
    const QRect area(0, 30, 800, 470);
    const struct {
        QRect frame;
        QSize least;
        QRect expected;
        const char* name;
    } cases[] = {
        {{100, 100, 540, 300}, {0, 0}, {100, 100, 540, 300}, "fits"},
        {{130, -70, 540, 620}, {0, 0}, {130, 30, 540, 470}, "taller than the area"},
        {{-140, -30, 1080, 1240}, {0, 0}, {0, 30, 800, 470}, "wider and taller"},
        {{500, 100, 540, 300}, {0, 0}, {260, 100, 540, 300}, "off the right edge"},
        {{100, 300, 300, 500}, {0, 0}, {100, 30, 300, 470}, "taller, centred low"},
        {{0, 0, 540, 620}, {386, 480}, {0, 30, 540, 480}, "least size kept"},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.setMinimumSize(c.least);
        window.setGeometry(c.frame);
        ScreenFit::fit(window, area);
        EXPECT_EQ(window.geometry(), c.expected) << c.name;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
