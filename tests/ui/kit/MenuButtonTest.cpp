#include "ui/kit/MenuButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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

// Its "…" says that a menu follows: it draws as a plain button with that text, without a menu arrow squeezed in.
TEST_F(MenuButtonFixture, DrawsNoMenuArrow)
{
    button.setText(QStringLiteral("\u2026"));
    QToolButton plain;
    plain.setText(button.text());
    plain.resize(button.size());
    EXPECT_EQ(button.grab().toImage(), plain.grab().toImage());
}

// The open menu takes the pointer's moves: a menu that closes with the pointer elsewhere leaves the button drawn as
// it is without the pointer, not raised under it. On X11 the menu's pointer grab keeps the leave from the button; the
// offscreen platform delivers it all the same, so the test puts back what the button believes on X11.
TEST_F(MenuButtonFixture, ForgetsThePointerThatLeftWhileItsMenuWasOpen)
{
    button.setText(QStringLiteral("\u2026"));
    button.setAutoRaise(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QCursor::setPos(button.mapToGlobal(button.rect().center()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(button.underMouse());

    bool opened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() == &menu) {
            opened = true;
            // The user takes the pointer away and closes the menu.
            QCursor::setPos(button.mapToGlobal(QPoint(button.width() + 200, button.height() + 200)));
            QCoreApplication::processEvents();
            button.setAttribute(Qt::WA_UnderMouse, true);
            menu.close();
        }
    });
    closer.start(0);
    QTest::mousePress(&button, Qt::LeftButton);
    for (int turn = 0; turn < 100 && !opened; ++turn) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(opened);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button.underMouse());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
