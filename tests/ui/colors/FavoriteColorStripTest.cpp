/*
 * Checks the strip of favourite colours inside the colour selection: what its slots show, and how
 * clicking, adding, deleting and dragging change the light or the favourites store. A test first
 * calls showStrip, which brings up the light, fills its store and shows the selection; the slot
 * helpers work only after that. Input goes to the slot widgets or the strip, and results are read
 * from the store, the light and the slots.
 */
#include "ui/colors/FavoriteColorStrip.h"
#include "scenes/favorites/FavoriteColorsStore.h"
#include "tests/support/ui/DesktopDrag.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/ui/colors/ColorSelectionFixture.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteCollectionViewItem.h"
#include "ui/kit/DialogAlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

class FavoriteColorStripTest : public ColorSelectionFixture {
protected:
    // A strip light shown in the selection, its favourites set to the colours.
    void showStrip(const QList<QColor>& favourites, AlertPresenter& alerts)
    {
        m_light = m_rig.lights().bringUpLights({"Strano"}).first();
        m_store = &m_rig.favoriteColors(*m_light);
        // The favourites are in place before the selection is built, so it opens with exactly
        // these colours.
        setFavourites(favourites);
        showSelection(m_light, alerts);
        ASSERT_EQ(strip().favoriteColorsManager(), m_store);
    }

    void showStrip(const QList<QColor>& favourites) { showStrip(favourites, m_rig.alerts()); }

    void setFavourites(const QList<QColor>& favourites)
    {
        // Removing index 0 until the count is zero clears the store without any index going stale
        // as the list shrinks.
        while (m_store->colorsCount() > 0) {
            m_store->removeColor(0);
        }
        for (const QColor& colour : favourites) {
            m_store->append(colour);
        }
    }

    FavoriteColorStrip& strip() const { return *m_view->favoriteColors(); }
    FavoriteActionView& slot(int index) const
    {
        return *strip().favoriteColorsCollectionView()->item(index)->favoriteActionView();
    }

    // Neither pointer is owned here; both are null until showStrip sets them.
    LightDevice* m_light = nullptr;
    FavoriteColorsStore* m_store = nullptr;
};

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);

TEST_F(FavoriteColorStripTest, TheSlotsShowTheFavouritesThenTheAddButtonThenEmptyPlaces)
{
    showStrip({red, green});
    EXPECT_TRUE(slot(0).hasAction());
    EXPECT_TRUE(slot(0).hasDeleteAction());
    // The spoken name counts from 1, so index 1 is "Favorite Color 2".
    EXPECT_EQ(slot(1).accessibleName(), QStringLiteral("Favorite Color 2"));
    EXPECT_TRUE(slot(2).hasAddAction());
    for (int index = 3; index < FavoriteColorStrip::numberOfSlots; ++index) {
        EXPECT_FALSE(slot(index).hasAction() || slot(index).hasAddAction()) << index;
    }

    // A favourite added elsewhere shows at once.
    m_store->append(blue);
    // The new favourite takes slot 2, where the add button was, and pushes the button on to slot
    // 3.
    EXPECT_TRUE(slot(2).hasAction());
    EXPECT_TRUE(slot(3).hasAddAction());
}

TEST_F(FavoriteColorStripTest, AClickedFavouriteIsWhatTheLightShowsAndCarriesTheRing)
{
    showStrip({red, QColor::fromHsv(240, 255, 128)});
    QTest::mouseClick(&slot(1), Qt::LeftButton);
    EXPECT_EQ(m_light->currentLightValues()->hue(), 240);
    // A value of 128 of 255 is about 50.2 percent, hence the tolerance. Unlike a colour from the
    // picker, a clicked favourite brings its brightness along.
    EXPECT_NEAR(m_light->currentLightValues()->brightness(), 50, 1);
    EXPECT_TRUE(slot(1).isSelected());
    EXPECT_FALSE(slot(0).isSelected());
    EXPECT_TRUE(m_rig.lights().untilTheLightHas(0, "hue", 240));
}

TEST_F(FavoriteColorStripTest, TheAddButtonStoresTheEditedColour)
{
    showStrip({red});
    m_light->setHueSaturationBasedColor(QColor::fromHsv(60, 255, 255), true);
    // With one favourite the add button sits in slot 1; the click turns that slot into the new
    // favourite and moves the button to slot 2.
    QTest::mouseClick(&slot(1), Qt::LeftButton);
    ASSERT_EQ(m_store->colorsCount(), 2);
    EXPECT_EQ(m_store->color(1)->hsvHue(), 60);
    EXPECT_TRUE(slot(1).isSelected());
    EXPECT_TRUE(slot(2).hasAddAction());
}

TEST_F(FavoriteColorStripTest, AFavouriteIsDeletedOnlyOnceTheUserConfirms)
{
    showStrip({red, green, blue});
    struct Case {
        int answer;
        QList<QColor> left;
    };
    // The alert's buttons: Delete, Cancel.
    for (const Case& c : {Case{1, {red, green, blue}}, Case{0, {red, blue}}}) {
        // The answer has to be scripted before the key press that raises the alert.
        m_rig.alerts().answerNextAlert({c.answer, false});
        slot(1).setFocus();
        QTest::keyClick(&slot(1), Qt::Key_Delete);
        EXPECT_EQ(m_store->colors(), c.left) << "answer " << c.answer;
    }
    ASSERT_EQ(m_rig.alerts().alerts().size(), 2);
    EXPECT_EQ(m_rig.alerts().alerts().first().alert.messageText, QStringLiteral("Delete the Favorite Color?"));
    EXPECT_TRUE(slot(2).hasAddAction());
}

TEST_F(FavoriteColorStripTest, TheProgramsDialogAsksBeforeAFavouriteGoes)
{
    DialogAlertPresenter dialogs;
    showStrip({red, green}, dialogs);
    QString asked;
    // The message box runs its own event loop and holds up the delete call below until it is
    // answered. The timer is therefore queued first and fires inside that loop.
    QTimer::singleShot(0, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is showing";
            return;
        }
        // The text is read before a click closes the box.
        asked = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Delete")) {
                button->click();
            }
        }
    });
    strip().favoriteColorDeleteAction(&slot(0));
    EXPECT_EQ(asked, QStringLiteral("Delete the Favorite Color?"));
    EXPECT_EQ(m_store->colors(), QList<QColor>{green});
}

TEST_F(FavoriteColorStripTest, AFavouriteDraggedOntoAnotherSlotMovesThere)
{
    showStrip({red, green, blue});
    FavoriteCollectionView& collection = *strip().favoriteColorsCollectionView();
    const auto middle = [&collection](int index) { return collection.item(index)->geometry().center(); };
    Qt::DropAction ended = Qt::IgnoreAction;
    // Replaces the way the drag is run: the drag is carried from the middle of slot 0 to that of
    // slot 2, and the resulting action is kept for the check below.
    collection.setDragRunner([&](QDrag& drag) {
        ended = DesktopDrag::carry(drag, collection, {middle(0), middle(2)});
        return ended;
    });
    // The pointer moves 20 pixels, more than Qt's default drag distance of 10, so the press
    // becomes a drag and not a click.
    WidgetInput::drag(slot(0), QPoint(16, 16), QPoint(16 + 20, 16), 2);
    EXPECT_EQ(ended, Qt::MoveAction);
    // Red leaves index 0, green and blue each move up one place, and red lands at index 2. The
    // extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(m_store->colors(), (QList<QColor>{green, blue, red}));
    EXPECT_EQ(slot(2).accessibleName(), QStringLiteral("Favorite Color 3"));
    // The drop clicked nothing.
    EXPECT_EQ(m_rig.alerts().alerts().size(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
