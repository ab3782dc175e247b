#include "ui/kit/LumidockImageView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A window whose only content is the image, at a known place on the screen.
class ImageWindow : public ::testing::Test {
protected:
    ImageWindow() : image(new LumidockImageView(&window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(image);
        image->setMinimumSize(60, 40);
        window.move(100, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        start = window.pos();
    }

    // The pointer's screen position is given, as the platform gives it: it does not move with the window.
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF local(image->mapFromGlobal(global));
        QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(image, &event);
    }

    QWidget window;
    LumidockImageView* image;
    QPoint start;
};

TEST_F(ImageWindow, DraggingTheImageMovesTheWindow)
{
    const QPoint pressed = image->mapToGlobal(QPoint(10, 10));
    send(QEvent::MouseButtonPress, pressed, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, pressed + QPoint(15, 5), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, pressed + QPoint(30, -20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), start + QPoint(30, -20));
    send(QEvent::MouseButtonRelease, pressed + QPoint(30, -20), Qt::LeftButton, Qt::NoButton);

    // After the release the pointer moves on its own.
    send(QEvent::MouseMove, pressed + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), start + QPoint(30, -20));
}

TEST_F(ImageWindow, OtherButtonsLeaveTheWindowWhereItIs)
{
    const QPoint pressed = image->mapToGlobal(QPoint(10, 10));
    send(QEvent::MouseButtonPress, pressed, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, pressed + QPoint(30, 30), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, pressed + QPoint(30, 30), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), start);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
