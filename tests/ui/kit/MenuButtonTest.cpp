#include "ui/kit/MenuButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct MenuButtonFixture : ::testing::Test {
    MenuButtonFixture()
    {
        menu.addAction(QStringLiteral("Identify"));
        button.setMenu(&menu);
        button.show();
    }

    QAccessibleActionInterface* actions()
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        return accessible != nullptr ? accessible->actionInterface() : nullptr;
    }

    // Performs the action and reports whether the menu came up; the menu is closed again from inside its own loop.
    bool actionOpensMenu(const QString& action)
    {
        bool opened = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QApplication::activePopupWidget() == &menu) {
                opened = true;
                menu.close();
            }
        });
        closer.start(0);
        actions()->doAction(action);
        for (int turn = 0; turn < 100 && !opened; ++turn) {
            QCoreApplication::processEvents();
        }
        return opened;
    }

    QMenu menu;
    MenuButton button;
};

TEST_F(MenuButtonFixture, OffersItsMenuToAssistiveTools)
{
    ASSERT_NE(actions(), nullptr);
    const QStringList names = actions()->actionNames();
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->role(), QAccessible::Button);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&button)->state().hasPopup);
}

TEST_F(MenuButtonFixture, ShowMenuAndPressOpenTheMenu)
{
    for (const QString& action :
         {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()}) {
        EXPECT_TRUE(actionOpensMenu(action)) << action.toStdString();
    }
}

TEST_F(MenuButtonFixture, DisabledButtonOffersNothing)
{
    button.setEnabled(false);
    EXPECT_FALSE(actions()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions()->doAction(QAccessibleActionInterface::showMenuAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
