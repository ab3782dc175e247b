#include "app/SystemTrayStatusItem.h"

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

} // namespace LUMIDOCK_UNITY_ID
} // namespace
