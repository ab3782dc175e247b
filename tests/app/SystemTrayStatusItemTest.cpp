#include "app/SystemTrayStatusItem.h"

#include <QCursor>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// What the tray tells of each activation of the icon, and the click the status item reports for it (none: not a
// click it acts on).
struct Activation {
    const char* name;
    QSystemTrayIcon::ActivationReason reason;
    std::optional<Qt::MouseButton> click;
};

// Every left click on the icon is a click, also the one Qt reports as the second of a double click: on an X11 tray a
// click soon after the one before at the same spot comes only as that. The right click only opens the menu, which
// the tray shows by itself.
TEST(SystemTrayStatusItemTest, EveryLeftOrMiddleClickOnTheIconIsReported)
{
    const Activation activations[] = {
        {"click", QSystemTrayIcon::Trigger, Qt::LeftButton},
        {"double click", QSystemTrayIcon::DoubleClick, Qt::LeftButton},
        {"middle click", QSystemTrayIcon::MiddleClick, Qt::MiddleButton},
        {"context menu", QSystemTrayIcon::Context, std::nullopt},
        {"unknown", QSystemTrayIcon::Unknown, std::nullopt},
    };
    for (const Activation& activation : activations) {
        SCOPED_TRACE(activation.name);
        SystemTrayStatusItem item;
        auto* icon = item.findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        QSignalSpy clicks(&item, &StatusItem::clicked);

        emit icon->activated(activation.reason);

        ASSERT_EQ(clicks.size(), activation.click ? 1 : 0);
        if (activation.click) {
            EXPECT_EQ(clicks.at(0).at(0).value<Qt::MouseButton>(), *activation.click);
        }
    }
}

// A tray over D-Bus tells neither where its icon is nor where it was clicked: a press is on the icon where it lies
// within a panel icon's size centred where the pointer was at the last click (a neighbouring item, a panel icon
// away, is not this one), nowhere before the first, and nowhere once the place is forgotten.
TEST(SystemTrayStatusItemTest, WithoutTheIconsPlaceAPressNearItsLastClickIsOnIt)
{
    SystemTrayStatusItem item;
    auto* icon = item.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(item.geometry().isEmpty()) << "no tray here tells where the icon is";
    const QPoint clicked(1200, 12);
    EXPECT_FALSE(item.isOnIcon(clicked)) << "before the first click";

    QCursor::setPos(clicked);
    emit icon->activated(QSystemTrayIcon::Trigger);

    EXPECT_EQ(item.clickPlace(), clicked);
    for (const QPoint offset : {QPoint(0, 0), QPoint(6, 4), QPoint(-11, 11)}) {
        EXPECT_TRUE(item.isOnIcon(clicked + offset)) << offset.x() << ", " << offset.y();
    }
    for (const QPoint offset : {QPoint(24, 0), QPoint(-20, 10), QPoint(12, 0), QPoint(0, -40), QPoint(300, 200)}) {
        EXPECT_FALSE(item.isOnIcon(clicked + offset)) << offset.x() << ", " << offset.y();
    }

    item.forgetClickPlace();
    EXPECT_FALSE(item.isOnIcon(clicked)) << "forgotten";
    EXPECT_EQ(item.clickPlace(), std::nullopt);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
