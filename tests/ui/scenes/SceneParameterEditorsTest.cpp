/*
 * Drives the scene parameter editors through a rig of a scene list and a light strip. A test shows
 * a new script scene, fetches an editor from the list by its type, edits it as a user would, and
 * compares the editor, the stored favourites and the light's working scene. Stored values are read
 * back as JSON by parameter name; where the moment of writing matters, the text in the defaults
 * store is read as well. The last two tests need no rig: one feeds parameter descriptions straight
 * to the controller of a grid, the other checks the spacing of colour slots.
 */
#include "scenes/parameters/SceneParameterValues.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SceneListRig.h"
#include "tests/support/ui/DesktopDrag.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/HeldKeyAnswers.h"
#include "tests/support/ui/WidgetInput.h"
#include "tests/ui/scenes/SceneParameterText.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/sceneparameters/SceneParametersGridRow.h"
#include "ui/sceneparameters/SceneParametersGridView.h"
#include "ui/scenes/SceneColorListParameterViewController.h"
#include "ui/scenes/SceneColorParameterViewController.h"
#include "ui/scenes/SceneColorPopover.h"
#include "ui/scenes/SceneColorSlots.h"
#include "ui/scenes/SceneConfigUIController.h"
#include "ui/scenes/SceneListCommands.h"
#include "ui/scenes/ScenePopupParameterViewController.h"
#include "ui/scenes/SceneSliderParameterViewController.h"
#include "ui/sliders/IntegerSlider.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

class SceneParameterEditorsTest : public RigFixture<SceneListRig> {};

TEST_F(SceneParameterEditorsTest, ShowingAScriptSceneChangesNothingAndEveryEditIsStoredAtOnce)
{
    SceneListViewController& list = m_rig.showNewScriptScene(QStringLiteral("Flow"));
    auto* slider = m_rig.editor<SceneSliderParameterViewController>(list);
    auto* popup = m_rig.editor<ScenePopupParameterViewController>(list);
    auto* colours = m_rig.editor<SceneColorListParameterViewController>(list);
    // The pointers are dereferenced below, so a missing editor has to end the test here.
    ASSERT_TRUE(slider && popup && colours);

    // Merely shown, the editors write none of their defaults: nothing is there to activate.
    const std::unique_ptr<LightScene> shown = m_rig.stored(list);
    // The selected scene is compared with the stored one, and the light's scene with the stored
    // one too, so all three copies agree before the first edit.
    EXPECT_TRUE(shown->isEqual(*list.selectedScene()));
    EXPECT_TRUE(m_rig.scriptStrip().currentLightValues()->scene()->isEqual(*shown));
    EXPECT_TRUE(m_rig.alerts().alerts().isEmpty());
    // Requests made while the scene was being shown are dropped, so that the check for uploads at
    // the end is about the edits alone.
    m_rig.lights().simulations()[0]->clearRequests();

    // Each edit reaches the favourites and the light's working scene at once, and is held back from the light.
    slider->slider()->setDoubleValueByUser(slider->slider()->minimum() + 1000);
    // The expected value is taken from the slider's own minimum, so the test is not tied to where
    // the script's range begins, only to a range that spans at least 1000.
    EXPECT_EQ(m_rig.storedValue(list, "speed"), Json(slider->slider()->minimum() + 1000));
    // Setting the index from code does not make a combo box emit activated(), which Qt keeps for a
    // choice by the user, so the test emits it itself. The index is set first, so that a handler
    // that reads it finds 1.
    popup->popupButton()->setCurrentIndex(1);
    emit popup->popupButton()->activated(1);
    EXPECT_EQ(m_rig.storedValue(list, "direction"), Json(1));
    // Taken before the addition: with n colours, the stored list must hold n + 1 after addColor()
    // and n again after deleteColor().
    const qsizetype before = colours->colorTexts().size();
    colours->addColor();
    // activePopupWidget() is null when no popup is open, so this line relies on addColor() having
    // opened one.
    QApplication::activePopupWidget()->close();
    EXPECT_EQ(m_rig.storedValue(list, "colors").size(), static_cast<size_t>(before + 1));
    colours->deleteColor(0);
    EXPECT_EQ(m_rig.storedValue(list, "colors").size(), static_cast<size_t>(before));
    // Whole scenes are compared after all the edits, so the light's working scene must carry every
    // one of them and not just the last.
    EXPECT_TRUE(m_rig.scriptStrip().currentLightValues()->scene()->isEqual(*m_rig.stored(list)));
    EXPECT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::unconfirmedChanges);
    // An upload that is merely delayed gets the time to happen; without the wait, the empty list
    // below would prove little.
    m_rig.lights().settle(2s);
    EXPECT_TRUE(m_rig.lightUploads(0).isEmpty());
}

// Each stop of the scene editor, from the list through the parameters to Activate, says what it is to a screen reader
// and shows that it has the focus.
TEST_F(SceneParameterEditorsTest, EveryStopOfTheEditorIsNamedAndShowsItsFocus)
{
    SceneListViewController& list = m_rig.showNewScriptScene(QStringLiteral("Flow"));
    auto* slider = m_rig.editor<SceneSliderParameterViewController>(list);
    ASSERT_NE(slider, nullptr);
    // An edit brings Activate.
    slider->slider()->setDoubleValueByUser(slider->slider()->minimum() + 1000);
    // Checked before the walk, which could otherwise succeed on an editor that lacks the very stop
    // the edit was made for.
    ASSERT_EQ(list.activatedTabViewIndex(), SceneListViewController::ActivatedTab::unconfirmedChanges);
    QWidget& window = *list.window();
    // A widget has the keyboard focus only while its window is active, so the window is shown and
    // activated before the walk.
    ASSERT_TRUE(WidgetInput::showActive(window));
    const QList<QWidget*> stops = FocusWalk::tabStops(window);
    ASSERT_FALSE(stops.isEmpty());
    // The focus is given with the reason of a Tab press, which a widget can tell from a mouse
    // click, and the walk starts from the first stop.
    stops.first()->setFocus(Qt::TabFocusReason);
    // No value means that no stop was at fault; otherwise the text says what was wrong and is
    // printed with the failure.
    const std::optional<QString> fault = FocusWalk::unseenStopsFault(window);
    EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
}

TEST_F(SceneParameterEditorsTest, ADraggedSliderIsWrittenToTheFavouritesOnceWhenLetGo)
{
    SceneListViewController& list = m_rig.showNewScriptScene(QStringLiteral("Flow"));
    auto* speed = m_rig.editor<SceneSliderParameterViewController>(list);
    ASSERT_NE(speed, nullptr);
    FavoriteScenesStore& store = m_rig.favoriteScenes(m_rig.scriptStrip());
    const QString key = DefaultsKeys::favoriteScenesKey(store.device());
    // The text as it stands before the press is the measure for "nothing written" while the button
    // is held down.
    const QString before = m_rig.lights().services().defaults.store().stringValue(key);

    // While the knob moves, the light plays every step and the favourites hold it, but nothing is written.
    IntegerSlider& slider = *speed->slider();
    const int middle = slider.height() / 2;
    // The press is at one fifth of the width and the moves go to two, three and four fifths: on a
    // slider 500 wide, 100, then 200, 300 and 400.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.width() / 5, middle));
    const int pressed = slider.value();
    for (int step = 2; step <= 4; ++step) {
        QTest::mouseMove(&slider, QPoint(slider.width() * step / 5, middle));
    }
    // The exact values depend on the slider's width and range, so the test only asks that the drag
    // has raised the value, then uses the value it read.
    const int dragged = slider.value();
    EXPECT_GT(dragged, pressed);
    EXPECT_EQ(m_rig.storedValue(list, "speed"), Json(dragged));
    // The favourites already hold the dragged value, yet the text in the defaults store is still
    // the old one: the two may differ until the button is released.
    EXPECT_EQ(m_rig.lights().services().defaults.store().stringValue(key), before);
    EXPECT_TRUE(m_rig.scriptStrip().currentLightValues()->scene()->isEqual(*m_rig.stored(list)));

    // Let go, the last step is written.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() * 4 / 5, middle));
    // The release happens at the point of the last move, so the value to look for is still the
    // dragged one. The text is parsed afresh, which checks what was written and not what the
    // favourites hold in memory.
    const QJsonDocument written =
        QJsonDocument::fromJson(m_rig.lights().services().defaults.store().stringValue(key).toUtf8());
    // Without this flag the loop would pass without a single comparison if no written scene had
    // the selected scene's id.
    bool found = false;
    for (const QJsonValue& scene : written.array()) {
        if (scene[QStringLiteral("id")].toString() == list.selectedScene()->id()) {
            found = true;
            EXPECT_EQ(scene[QStringLiteral("sceneParameters")][QStringLiteral("speed")].toInt(), dragged);
        }
    }
    EXPECT_TRUE(found) << "the scene is among the written favourites";
}

TEST_F(SceneParameterEditorsTest, AColourOfTheListDraggedOntoAnotherSlotMovesThere)
{
    SceneListViewController& list = m_rig.showNewScriptScene(QStringLiteral("Flow"));
    auto* colours = m_rig.editor<SceneColorListParameterViewController>(list);
    ASSERT_NE(colours, nullptr);
    const QStringList before = colours->colorTexts();
    // With a single colour the first and the last slot would be the same, and the drag would have
    // nothing to show.
    ASSERT_GE(before.size(), 2);

    // The first colour, dragged by the user behind the last one, lands last.
    SceneColorSlots& row = *colours->colorSlots();
    const QList<QToolButton*>& buttons = row.slotButtons();
    auto* drag = new QDrag(&row);
    // The row builds the data for slot 0 itself, so the drop is tested with the row's own format.
    // The drag takes ownership of the data.
    drag->setMimeData(row.dragData(0));
    const QPoint behind = buttons.last()->geometry().center();
    // The result tells a completed move from a copy or a refused drop.
    EXPECT_EQ(DesktopDrag::carry(*drag, row, {buttons[0]->geometry().center(), behind}), Qt::MoveAction);
    QStringList expected = before;
    // move() takes the index at which the entry ends up: A, B, C with move(0, 2) becomes B, C, A.
    expected.move(0, before.size() - 1);
    EXPECT_EQ(colours->colorTexts(), expected);
    // The loop below indexes the stored list by the positions of the expected one, so a difference
    // in length has to end the test first.
    ASSERT_EQ(m_rig.storedValue(list, "colors").size(), static_cast<size_t>(expected.size()));
    for (qsizetype index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(m_rig.storedValue(list, "colors")[static_cast<size_t>(index)], Json(expected[index].toStdString()));
    }
}

TEST_F(SceneParameterEditorsTest, AColourChosenInTheColourEditorIsShownAndStored)
{
    SceneListViewController& list = m_rig.showNewScriptScene(QStringLiteral("Stargazer"));
    auto* sky = m_rig.editor<SceneColorParameterViewController>(list);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->color(), QColor(0x00, 0x00, 0x10)) << "the default until the scene has a colour";

    sky->colorButton()->click();
    // The cast gives null both when no popup is open and when the open one is of another type; the
    // check below catches either.
    auto* popover = qobject_cast<SceneColorPopover*>(QApplication::activePopupWidget());
    ASSERT_NE(popover, nullptr);
    popover->colorSelection()->setSceneParameterColor(QColor(0xFF, 0x80, 0x00));
    // Work that the change has queued runs now, so that a rebuild of the editors, had one been
    // posted, would be noticed below.
    QCoreApplication::processEvents();
    // The colour is stored as text in upper case, two hexadecimal digits for each channel: FF, 80
    // and 00 give #FF8000.
    EXPECT_EQ(m_rig.storedValue(list, "sky"), Json("#FF8000"));
    ASSERT_EQ(m_rig.editor<SceneColorParameterViewController>(list), sky) << "the editor stays while its popup is open";
    EXPECT_EQ(sky->color(), QColor(0xFF, 0x80, 0x00));
    EXPECT_TRUE(popover->isVisible());

    // Closed, it goes the way the interface's windows go, once the keys held for it are answered.
    HeldKeyAnswers keys;
    // A QPointer turns null when its object is deleted, so it can tell a popover that is closed
    // but alive from one that is gone.
    const QPointer<SceneColorPopover> closed(popover);
    popover->close();
    // Pending deletions are run before the keys are answered, on purpose: the popover has to
    // survive this, hidden, and go only with answerAll().
    HeldKeyAnswers::runDeferredDeletes();
    ASSERT_FALSE(closed.isNull()) << "deleted before the keys held for it were answered";
    EXPECT_FALSE(closed->isVisible());
    keys.answerAll();
    EXPECT_TRUE(closed.isNull());
}

TEST_F(SceneParameterEditorsTest, AnUploadDisablesTheEditorsUntilTheLightAnswers)
{
    SceneListViewController& list = m_rig.showNewScriptScene(QStringLiteral("Flow"));
    // A reference to the controller's own list, so both loops below ask the editors it holds at
    // that moment. It must not be empty, or the loops would pass without checking anything.
    const auto& editors = list.configUIController()->sceneParameterViewControllers();
    ASSERT_FALSE(editors.isEmpty());
    list.activateButton()->click();
    // The start of the upload is reported by hand, which lets the test look at the editors before
    // the light has answered.
    m_rig.lights().manager().report(DeviceEvent::willUploadScene, &m_rig.scriptStrip());
    for (const auto& each : editors) {
        // The editor's disabled flag and its enabled state are separate answers and must agree,
        // here and after the activation.
        EXPECT_TRUE(each->disabled() && !each->isEnabled());
    }
    ASSERT_TRUE(m_rig.untilActivated(list, m_rig.scriptStrip()));
    for (const auto& each : editors) {
        EXPECT_FALSE(each->disabled() || !each->isEnabled());
    }
}

TEST(SceneConfigUIControllerTest, RowsGroupTheirColoursAndLeaveOutWhatHasNoEditor)
{
    // The grid is declared before the controller that is built on it, so it is destroyed after it.
    SceneParametersGridView grid;
    SceneConfigUIController controller(grid);
    const SceneParameterConfig hidden =
        parameterFromJson(R"({"type": "int", "name": "h", "title": "H", "hidden": true})");
    const SceneParameterConfig colour = parameterFromJson(R"({"type": "color", "name": "c", "title": "C"})");
    const SceneParameterConfig list =
        parameterFromJson(R"({"type": "color_list", "name": "l", "title": "L", "max": 3})");
    const SceneParameterConfig number = parameterFromJson(R"({"type": "int", "name": "n", "title": "A long title"})");
    const SceneParameterConfig numbers = parameterFromJson(R"({"type": "int_list", "name": "i", "title": "I"})");
    using Range = SceneParametersGridView::RowRange;
    // A range ends before its second number. A colour, two lists and a number give {0, 1} for row
    // 0 and {1, 3} for rows 1 and 2, while row 3 belongs to no group. A hidden parameter or an
    // integer list takes no row and does not part its neighbours, so colour, integer list, colour
    // is the single group {0, 2}; an integer between two colours does part them.
    struct Case {
        std::vector<SceneParameterConfig> configs;
        QList<Range> groups;
        qsizetype rows;
    };
    for (const Case& c : {Case{{hidden, colour, colour}, {Range{0, 2}}, 2},
                          Case{{colour, list, list, number}, {Range{0, 1}, Range{1, 3}}, 4},
                          Case{{colour, number, colour}, {Range{0, 1}, Range{2, 3}}, 3},
                          Case{{colour, numbers, colour}, {Range{0, 2}}, 2}, Case{{}, {}, 0}}) {
        // One controller serves all the cases, so each reload must also remove the rows of the
        // case before; the last case leaves none.
        controller.reloadParameters({}, c.configs);
        EXPECT_EQ(grid.numberOfRows(), c.rows);
        EXPECT_EQ(grid.groupedRows().value_or(QList<Range>()), c.groups);
    }

    // The first and the last parameter get room; a colour list spans its row; titles share the widest width.
    controller.reloadParameters({}, {hidden, colour, list, number});
    // Four parameters make three rows: the colour is row 0, the list row 1 and the number row 2.
    EXPECT_EQ(grid.row(0)->topPadding(), 0) << "the hidden parameter holds the first place";
    EXPECT_EQ(grid.row(2)->bottomPadding(), 8);
    EXPECT_TRUE(grid.row(1)->hasMergedCells());
    const auto* first = grid.row(0)->contentView(0)->findChild<QLabel*>();
    const auto* last = grid.row(2)->contentView(0)->findChild<QLabel*>();
    ASSERT_TRUE(first && last);
    // The titles are "C" and "A long title". Equal minimum widths that are no smaller than the
    // long title needs mean that the short one was widened.
    EXPECT_EQ(first->minimumWidth(), last->minimumWidth());
    EXPECT_GE(first->minimumWidth(), last->sizeHint().width());
}

TEST(SceneColorSlotsTest, SlotsSpreadOverTheWidthAndASingleSlotHasNoGap)
{
    struct Case {
        int width;
        qint64 slotCount;
        int spacing;
    };
    // Zero slots or one leave no gap to share the room, so both expect 0. Six slots in a width of
    // 100 expect 0 as well, rather than a negative spacing.
    for (const Case& c : {Case{300, 6, 15}, Case{300, 2, 204}, Case{300, 1, 0}, Case{300, 0, 0}, Case{100, 6, 0}}) {
        EXPECT_EQ(SceneColorSlots::slotSpacing(c.width, c.slotCount), c.spacing) << c.width << " " << c.slotCount;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
