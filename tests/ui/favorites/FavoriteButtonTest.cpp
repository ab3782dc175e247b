/*
 * Checks a favourite button through its clicks, context menu, delegate, drawing, hover, keyboard
 * and accessibility. The fixture counts deletes and edits through callbacks, while a signal spy
 * counts ordinary clicks, so a test can tell which of the two routes an input took. Menu tests
 * emit aboutToShow by hand, because the button refreshes titles and enabled states at that moment.
 * Drawing tests render onto a transparent image and probe single pixels, where alpha 0 means
 * nothing was painted.
 */
#include "ui/favorites/FavoriteButton.h"
#include "tests/support/ui/TransparentRender.h"
#include "tests/ui/favorites/FavoriteTestScenes.h"
#include "ui/favorites/FavoriteButtonDelegate.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Answers the two menu questions with values a test can flip. Q_OBJECT in a .cpp file needs the
// moc output included at the end of that file, or the class does not link.
class Delegate final : public QObject, public FavoriteButtonDelegate {
    Q_OBJECT
    Q_INTERFACES(FavoriteButtonDelegate)

public:
    bool colorAnswer = true;
    bool sceneAnswer = true;
    bool shouldEnableMenuForColorButton(FavoriteButton*) override { return colorAnswer; }
    bool shouldEnableMenuForSceneButton(FavoriteButton*) override { return sceneAnswer; }
};

// Gives the point at an angle counted from three o'clock. As y grows downwards, positive angles
// run clockwise and -90 is the top. For centre (16, 16), radius 10 and -45 degrees the result is
// about (23.07, 8.93).
QPointF onCircle(const QPointF& centre, double radius, double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians)};
}

// Installs both callbacks up front because the context menu exists only when delete and edit are
// both set.
class FavoriteButtonTest : public ::testing::Test {
protected:
    FavoriteButtonTest()
    {
        button.resize(32, 32);
        button.setDeleteAction([this](FavoriteButton*) { ++deletes; });
        button.setEditAction([this](FavoriteButton*) { ++edits; });
    }

    FavoriteButton button;
    int deletes = 0;
    int edits = 0;
};

TEST_F(FavoriteButtonTest, BadgeClickDeletesInsteadOfClicking)
{
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.appearance().setShowHoverDeleteButton(true);
    // No enter event is sent before this click, so the setting and the delete action suffice for
    // the badge to react.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(26, 5));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(clicked.count(), 0);
    // A badge click must not leave the button pressed, as the normal click handling does not
    // complete it.
    EXPECT_FALSE(button.isDown());

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(FavoriteButtonTest, CornerClickIsOrdinaryWithoutBadgeOrDeleteAction)
{
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(26, 5)); // badge not shown
    button.appearance().setShowHoverDeleteButton(true);
    button.setDeleteAction(nullptr);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(26, 5)); // no delete action
    // The spy adds up both corner clicks, so each of them has to arrive as an ordinary click.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(deletes, 0);
}

TEST_F(FavoriteButtonTest, MenuNeedsBothActions)
{
    // The edit action of the fixture stays in place, so the missing delete action alone is what
    // suppresses the menu.
    button.setDeleteAction(nullptr);
    EXPECT_EQ(button.contextMenu(), nullptr);
    button.setDeleteAction([](FavoriteButton*) {});
    QMenu* menu = button.contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(button.contextMenu(), menu); // kept
}

TEST_F(FavoriteButtonTest, MenuTitlesFollowTheKindOfFavourite)
{
    button.appearance().setColor(QColor(Qt::red));
    QMenu* menu = button.contextMenu();
    ASSERT_NE(menu, nullptr);
    // Stands in for opening the menu: it runs the update without putting a popup on the screen.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Edit Favorites"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete Favorite"));

    button.appearance().setLightScene(classicScene({0}).get());
    // The same menu object is relabelled after the switch from colour to scene, so the titles are
    // not fixed when the menu is created.
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Edit Scene"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete Scene"));

    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(deletes, 1);
}

TEST_F(FavoriteButtonTest, DelegateDecidesWhetherItemsAreEnabled)
{
    QMenu* menu = button.contextMenu();
    ASSERT_NE(menu, nullptr);
    // True only if both items are enabled; false means that at least one of them is disabled. Each
    // call refreshes the menu first, so a changed answer is picked up.
    const auto enabledItems = [menu] {
        emit menu->aboutToShow();
        return menu->actions()[0]->isEnabled() && menu->actions()[1]->isEnabled();
    };
    EXPECT_TRUE(enabledItems()); // no delegate

    auto delegate = std::make_unique<Delegate>();
    delegate->colorAnswer = false;
    // The button has neither a colour nor a scene yet, and in that state it is treated as a colour
    // button.
    button.setDelegate(delegate.get());
    EXPECT_FALSE(enabledItems()); // a colour button asks the colour question
    // The colour answer is still false here, so the items can become enabled only through the
    // scene answer.
    button.appearance().setLightScene(classicScene({0}).get());
    EXPECT_TRUE(enabledItems()); // a scene button the scene question
    delegate->sceneAnswer = false;
    EXPECT_FALSE(enabledItems());

    // Destroyed while still set on the button. The last scene answer was false, so enabled items
    // afterwards show that the button no longer consults it and behaves as if it had no delegate.
    delegate.reset();
    EXPECT_TRUE(enabledItems()); // the delegate is gone
}

TEST_F(FavoriteButtonTest, ColourDiscAndSelectionRingAreDrawnInTheirOvals)
{
    button.appearance().setColor(QColor(0, 0, 255));
    button.appearance().setSelected(true);
    // The corner pixel is about 22 away from the centre and so lies outside the selection ring;
    // the pixel (16, 1) is about 14.5 away and falls inside it.
    const QImage image = renderTransparent(button);
    EXPECT_TRUE(colorsClose(image.pixelColor(16, 16), QColor(0, 0, 255)));
    // Between the rim (outer edge at radius 12.5) and the selection ring (radius 13 to 15): nothing at the corner.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_GT(image.pixelColor(16, 1).alpha(), 0); // the selection ring at the top
}

TEST_F(FavoriteButtonTest, DisabledSelectedDiscIsHalfOpaque)
{
    button.appearance().setColor(QColor(0, 0, 255));
    button.appearance().setSelected(true);
    button.setEnabled(false);
    const QImage image = renderTransparent(button);
    // Half of 255 is about 128. The flat centre allows a tight tolerance, unlike the ring's edge.
    EXPECT_NEAR(image.pixelColor(16, 16).alpha(), 128, 2);
    EXPECT_NEAR(image.pixelColor(16, 1).alpha(), 128, 40); // antialiased edge of the half-opaque ring
}

TEST_F(FavoriteButtonTest, WideButtonDrawsItsDiscRightAligned)
{
    // The disc's 32 wide square moves to x = 8 to 40, which puts its centre at 24. A left-aligned
    // disc would reach from about 4 to 28 and cover the pixel at x = 6.
    button.resize(40, 32);
    button.appearance().setColor(QColor(0, 255, 0));
    const QImage image = renderTransparent(button);
    EXPECT_TRUE(colorsClose(image.pixelColor(24, 16), QColor(0, 255, 0)));
    EXPECT_EQ(image.pixelColor(6, 16).alpha(), 0);
}

TEST_F(FavoriteButtonTest, SceneRingStartsAtTheTopAndRunsClockwise)
{
    // Four colours: red from -90 to -5 degrees (top right), yellow, green and blue on.
    button.appearance().setLightScene(classicScene({360, 60, 120, 240}).get());
    const QImage image = renderTransparent(button);
    const QPointF centre(16, 16);
    struct Expected {
        double angle;
        QColor colour;
    };
    // Each sample lies near the middle of its arc, away from the gaps: red spans -90 to -5, so -45
    // is well inside. A hue of 360 is expected to give the same red as 0.
    const Expected arcs[] = {
        {-45, QColor(255, 0, 0)}, {45, QColor(255, 255, 0)}, {135, QColor(0, 255, 0)}, {225, QColor(0, 0, 255)}};
    for (const Expected& arc : arcs) {
        // Rounds to the nearest pixel on the ring: -45 degrees gives (23, 9), 45 gives (23, 23),
        // 135 gives (9, 23) and 225 gives (9, 9).
        const QPoint at = onCircle(centre, 10, arc.angle).toPoint();
        EXPECT_TRUE(colorsClose(image.pixelColor(at), arc.colour, 40)) << arc.angle;
    }
    EXPECT_EQ(image.pixelColor(16, 16).alpha(), 0); // a ring, not a disc
}

TEST_F(FavoriteButtonTest, ClassicSceneWithoutStepsDrawsOnlyItsSelection)
{
    // An empty step list must draw no ring at all; (16, 6) is where the top of a scene ring would
    // be.
    button.appearance().setLightScene(classicScene({}).get());
    EXPECT_EQ(renderTransparent(button).pixelColor(16, 6).alpha(), 0);
    button.appearance().setSelected(true);
    EXPECT_GT(renderTransparent(button).pixelColor(16, 2).alpha(), 0);
}

// Drawing the badge takes both the setting and the pointer over the button, whereas clicking it or
// pressing Delete works with the setting alone.
TEST_F(FavoriteButtonTest, BadgeShowsOnlyWhileHovered)
{
    button.appearance().setShowHoverDeleteButton(true);
    EXPECT_EQ(renderTransparent(button).pixelColor(26, 5).alpha(), 0);
    // Sent directly so that the result does not depend on where the real mouse pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.appearance().isMouseOver());
    EXPECT_GT(renderTransparent(button).pixelColor(26, 5).alpha(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.appearance().isMouseOver());
    EXPECT_EQ(renderTransparent(button).pixelColor(26, 5).alpha(), 0);
}

TEST_F(FavoriteButtonTest, KeyboardClicksAndDeletes)
{
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClick(&button, Qt::Key_Delete); // no badge: nothing to delete with
    EXPECT_EQ(deletes, 0);
    // The delete action was there all along, so the key depends on this setting as well.
    button.appearance().setShowHoverDeleteButton(true);
    QTest::keyClick(&button, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
}

TEST_F(FavoriteButtonTest, AccessibleAsACheckableButtonWithItsContentAsValue)
{
    button.appearance().setColor(QColor(255, 0, 0));
    button.appearance().setSelected(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Favorite"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("#FF0000"));
    // The selection is exposed to assistive tools as the checked state.
    EXPECT_TRUE(accessible->state().checked);
    button.appearance().setLightScene(classicScene({0}, QStringLiteral("Dusk")).get());
    // A scene replaces the colour as the reported value and is announced by its name.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Scene Dusk"));

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // The accessible press goes through the regular click, so listeners of the clicked signal are
    // told just as with the mouse.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
}

#include "FavoriteButtonTest.moc"

} // namespace LUMIDOCK_UNITY_ID
} // namespace
