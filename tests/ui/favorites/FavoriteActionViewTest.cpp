/*
 * Checks a favourite view by driving it with synthetic mouse, key, hover and accessibility events,
 * then looking at two things: the pixels it renders on a transparent image, and the list of
 * actions it sent. A shared fixture holds one view and records its action callbacks as strings, so
 * a test can compare order and count at once. Tests set appearance and actions first, then render
 * or send input. The last test covers the collection item that hosts such a view.
 */
#include "ui/favorites/FavoriteActionView.h"
#include "tests/support/ui/TransparentRender.h"
#include "tests/ui/favorites/FavoriteTestScenes.h"
#include "ui/favorites/FavoriteCollectionViewItem.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

class FavoriteActionViewTest : public ::testing::Test {
protected:
    // The pixel and click coordinates in these tests assume this 32 by 32 size, with the centre at
    // (16, 16).
    FavoriteActionViewTest() { view.resize(32, 32); }

    // Installs all three callbacks, so a test that needs one absent has to remove it afterwards by
    // passing nullptr.
    void recordAll()
    {
        view.setAction([this](FavoriteActionView*) { sent.append(QStringLiteral("action")); });
        view.setAddAction([this](FavoriteActionView*) { sent.append(QStringLiteral("add")); });
        view.setDeleteAction([this](FavoriteActionView*) { sent.append(QStringLiteral("delete")); });
    }

    FavoriteActionView view;
    QStringList sent;
};

// The badge sits in the top right corner; middle lies a little below the centre, well clear of it.
const QPoint badge(26, 5);
const QPoint middle(16, 20);

TEST_F(FavoriteActionViewTest, FreshViewDrawsTheEmptyCircleAndAResetOneNothing)
{
    // The empty circle is stroked on the square inset by 4: radius 12 around the centre.
    EXPECT_GT(renderTransparent(view).pixelColor(16, 4).alpha(), 0);
    // Reset also switches off the empty circle that a fresh view shows, so neither its stroke nor
    // a disc is left to draw.
    view.reset();
    const QImage image = renderTransparent(view);
    EXPECT_EQ(image.pixelColor(16, 4).alpha(), 0);
    EXPECT_EQ(image.pixelColor(16, 16).alpha(), 0);
}

// Fixes the order of precedence for a click: delete if it hits a shown badge that has a delete
// action, otherwise add if there is an add action, otherwise the plain action.
TEST_F(FavoriteActionViewTest, ClickSendsTheActionOfItsPlace)
{
    struct Case {
        const char* name;
        bool hoverDelete;
        bool deleteAction;
        bool addAction;
        QPoint at;
        QStringList expected;
    };
    const Case cases[] = {
        {"badge", true, true, true, badge, {QStringLiteral("delete")}},
        {"badge hidden", false, true, true, badge, {QStringLiteral("add")}},
        {"badge hidden, no add", false, true, false, badge, {QStringLiteral("action")}},
        {"badge without delete action", true, false, false, badge, {QStringLiteral("action")}},
        {"middle with add", true, true, true, middle, {QStringLiteral("add")}},
        {"middle", true, true, false, middle, {QStringLiteral("action")}},
    };
    for (const Case& c : cases) {
        // Reset drops the callbacks and settings of the previous row, so it must run before
        // recordAll; the other way round no action would be left to send.
        view.reset();
        recordAll();
        sent.clear();
        view.appearance().setShowHoverDeleteButton(c.hoverDelete);
        if (!c.deleteAction) {
            view.setDeleteAction(nullptr);
        }
        if (!c.addAction) {
            view.setAddAction(nullptr);
        }
        QTest::mouseClick(&view, Qt::LeftButton, {}, c.at);
        // Comparing the whole list also catches a click that sends a second action besides the
        // expected one.
        EXPECT_EQ(sent, c.expected) << c.name;
    }
}

TEST_F(FavoriteActionViewTest, SceneWithAddActionDrawsTheRingButSendsAdd)
{
    recordAll();
    // The single step of 120 gives a pure green ring. With radius 10 around (16, 16), its top is
    // at y = 16 - 10 = 6.
    view.appearance().setLightScene(classicScene({120}).get());
    const QImage image = renderTransparent(view);
    EXPECT_TRUE(colorsClose(image.pixelColor(16, 6), QColor(0, 255, 0), 40)); // the ring's top
    QTest::mouseClick(&view, Qt::LeftButton, {}, middle);
    EXPECT_EQ(sent, QStringList{QStringLiteral("add")});
}

TEST_F(FavoriteActionViewTest, AddImageWinsOverTheColour)
{
    view.appearance().setColor(QColor(0, 0, 255));
    EXPECT_TRUE(colorsClose(renderTransparent(view).pixelColor(16, 16), QColor(0, 0, 255)));
    // The colour stays set here; the add action that recordAll brings is enough to replace the
    // blue at the centre.
    recordAll();
    EXPECT_FALSE(colorsClose(renderTransparent(view).pixelColor(16, 16), QColor(0, 0, 255)));
}

TEST_F(FavoriteActionViewTest, DoubleClickAndDisabledClickSendNothing)
{
    recordAll();
    QTest::mouseClick(&view, Qt::LeftButton, {}, middle);
    ASSERT_EQ(sent.size(), 1); // the first click of a double click counts
    // Emptied so that the final check sees just what the double click and its release send.
    sent.clear();
    QTest::mouseDClick(&view, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(view.isHighlighted());
    // The release that ends the double click must stay silent too, or a double click would act
    // twice.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(sent.isEmpty());

    view.setEnabled(false);
    QTest::mouseClick(&view, Qt::LeftButton, {}, middle);
    // Qt itself withholds mouse events from a disabled widget, but this direct call bypasses that,
    // so press has to respect the disabled state on its own.
    view.press();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(FavoriteActionViewTest, PressHighlightsDragAndReleaseClear)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(view.isHighlighted());
    // A move has no button that caused it, hence NoButton, while the held left button goes in the
    // buttons argument. The point (20, 20) is still inside the view, so the movement itself ends
    // the highlight, not leaving the area.
    QMouseEvent drag(QEvent::MouseMove, QPointF(20, 20), view.mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &drag);
    EXPECT_FALSE(view.isHighlighted());
    QTest::mousePress(&view, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(view.isHighlighted());
}

TEST_F(FavoriteActionViewTest, DisabledPressedDiscStaysHalfOpaque)
{
    view.appearance().setColor(QColor(0, 0, 255));
    view.setEnabled(false);
    // Set directly because a disabled widget gets no mouse press that could highlight it.
    view.setHighlighted(true);
    const QColor centre = renderTransparent(view).pixelColor(16, 16);
    // Half of 255 is about 128. The colour is read back without the alpha applied, so blue shows
    // just the darkening: 255 * 0.8 = 204.
    EXPECT_NEAR(centre.alpha(), 128, 2);
    EXPECT_NEAR(centre.blue(), 204, 3); // darkened by a fifth
}

TEST_F(FavoriteActionViewTest, ResetClearsEverythingButTheSelection)
{
    recordAll();
    view.appearance().setColor(QColor(Qt::red));
    view.setColorIndex(3);
    view.appearance().setShowHoverDeleteButton(true);
    view.appearance().setSelected(true);
    view.setHighlighted(true);
    view.reset();
    EXPECT_FALSE(view.appearance().color());
    EXPECT_EQ(view.appearance().lightScene(), nullptr);
    EXPECT_EQ(view.colorIndex(), FavoriteActionView::notFound);
    EXPECT_FALSE(view.hasAction() || view.hasAddAction() || view.hasDeleteAction());
    EXPECT_FALSE(view.appearance().showHoverDeleteButton() || view.appearance().showEmptyFavorite() ||
                 view.appearance().isMouseOver());
    EXPECT_FALSE(view.isHighlighted());
    // The selection outlives a reset, so code that reuses a view has to set it anew itself.
    EXPECT_TRUE(view.isSelected());
}

// Qt still delivers enter and leave events to a disabled widget, so it is the view that ignores
// the leave and keeps the state from before it was disabled.
TEST_F(FavoriteActionViewTest, DisabledViewKeepsItsHoverState)
{
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.appearance().isMouseOver());
    view.setEnabled(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_TRUE(view.appearance().isMouseOver());
}

TEST_F(FavoriteActionViewTest, KeyboardPressesAndDeletes)
{
    recordAll();
    // The add action would take precedence over the plain one, which is what Space and Return are
    // meant to reach here.
    view.setAddAction(nullptr);
    QTest::keyClick(&view, Qt::Key_Space);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Delete); // no badge shown
    view.appearance().setShowHoverDeleteButton(true);
    QTest::keyClick(&view, Qt::Key_Delete);
    // Four key presses give three entries, since the first Delete comes before the badge is
    // switched on. The setting is enough for the key; no hover is simulated.
    EXPECT_EQ(sent, QStringList({QStringLiteral("action"), QStringLiteral("action"), QStringLiteral("delete")}));
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
}

TEST_F(FavoriteActionViewTest, AccessibleNameValueAndPress)
{
    recordAll();
    // Qt caches this interface and owns it, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Add Color"));
    // The accessible name follows the add action: once that is gone the view counts as an ordinary
    // favourite and reports its colour as the value.
    view.setAddAction(nullptr);
    view.appearance().setColor(QColor(0, 255, 0));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Favorite"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("#00FF00"));
    EXPECT_FALSE(accessible->state().checked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(sent, QStringList{QStringLiteral("action")});
}

TEST(FavoriteCollectionViewItem, HoldsAnEnabledActionView)
{
    FavoriteCollectionViewItem item;
    ASSERT_NE(item.favoriteActionView(), nullptr);
    EXPECT_TRUE(item.favoriteActionView()->isEnabled());
    // With the proxy, focus given to the item lands on the inner view, which handles the keys.
    EXPECT_EQ(item.focusProxy(), item.favoriteActionView());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
