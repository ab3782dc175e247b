#include "devices/light/LightDevice.h"
#include "tests/support/interfacerig/PopoverRig.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/HeldKeyAnswers.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/devicelist/LumidockMainPopoverController.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicelist/PopoverPlacement.h"
#include "ui/devicelist/PopoverWindow.h"
#include "ui/kit/TableCellView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The status item's popover over the rig's manager.
class PopoverTest : public DeviceManagerFixture {
protected:
    void TearDown() override
    {
        m_popover.release();
        DeviceManagerFixture::TearDown();
    }

    PopoverRig m_popover{m_rig};
};

// Each opening makes a new popover with a new list; a second toggle closes it at once and leaves none.
TEST_F(PopoverTest, TogglingOpensAFreshPopoverAndClosesIt)
{
    EXPECT_FALSE(m_popover.controller().needsDeviceUpdates());
    m_popover.controller().togglePopover(atTheTopRight);
    ASSERT_TRUE(m_popover.controller().isShown());
    EXPECT_TRUE(m_popover.controller().needsDeviceUpdates());
    EXPECT_EQ(m_popover.opens(), 1);
    QPointer<LumidockViewController> first = m_popover.controller().contentViewController();
    EXPECT_EQ(first->popoverController(), &m_popover.controller());
    EXPECT_TRUE(first->detachButton()->isVisibleTo(first));

    m_popover.controller().togglePopover(atTheTopRight);
    EXPECT_EQ(m_popover.controller().popover(), nullptr);
    EXPECT_FALSE(m_popover.controller().needsDeviceUpdates());
    EXPECT_EQ(m_popover.coordinator().closes, std::vector<PopoverCloseReason>{PopoverCloseReason::standard});
    LightRig::runDeferredDeletes();
    EXPECT_TRUE(first.isNull());

    m_popover.controller().togglePopover(atTheTopRight);
    EXPECT_TRUE(m_popover.controller().isShown());
    EXPECT_EQ(m_popover.opens(), 2);
}

// A popover still open when its controller goes is hidden at once and goes the way every window goes, once the keys
// held for it are answered.
TEST_F(PopoverTest, AnOpenPopoverGoesWithItsControllerOnceItsKeysAreAnswered)
{
    HeldKeyAnswers keys;
    m_popover.controller().togglePopover(atTheTopRight);
    const QPointer<PopoverWindow> popover = m_popover.controller().popover();
    ASSERT_FALSE(popover.isNull());
    ASSERT_TRUE(popover->isVisible());

    m_popover.release();
    ASSERT_FALSE(popover.isNull()) << "deleted before the keys held for it were answered";
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(keys.waiting(), 1U);
    keys.answerAll();
    EXPECT_TRUE(popover.isNull());
}

TEST_F(PopoverTest, AToggleWithoutAnAnchorClosesButNeverShows)
{
    m_popover.controller().togglePopover(std::nullopt);
    EXPECT_FALSE(m_popover.controller().isShown());

    m_popover.controller().togglePopover(atTheTopRight);
    ASSERT_TRUE(m_popover.controller().isShown());
    m_popover.controller().togglePopover(std::nullopt);
    EXPECT_FALSE(m_popover.controller().isShown());
    EXPECT_EQ(m_popover.coordinator().closes.size(), 1U);
}

TEST_F(PopoverTest, EscapeClosesThePopover)
{
    m_popover.controller().togglePopover(atTheTopRight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_popover.controller().popover()));
    QTest::keyClick(m_popover.controller().popover(), Qt::Key_Escape);
    EXPECT_EQ(m_popover.controller().popover(), nullptr);
    EXPECT_EQ(m_popover.coordinator().closes, std::vector<PopoverCloseReason>{PopoverCloseReason::standard});
}

// The popover is as high as its top bar and its rows, grows as lights come and shrinks as they go, each row at the
// height its maker gives it.
TEST_F(PopoverTest, ThePopoversHeightFollowsItsRows)
{
    // Rows of two heights: a strip's higher than a white light's.
    const auto heightOf = [](const LightDevice& light) {
        return light.productTraits().family == ProductFamily::vantor ? 120 : 170;
    };
    m_popover.controller().setCellMaker(DeviceCellMaker{
        .makeRow = [heightOf](const LightDevice* light, QWidget* parent) -> TableCellView* {
            auto* row = new TableCellView(parent);
            row->setFixedHeight(light != nullptr ? heightOf(*light) : 0);
            return row;
        },
        .rowHeight = [heightOf](const LightDevice& light) -> std::optional<int> { return heightOf(light); },
    });
    const LightDevice* white = m_rig.bringUpLights({"Vantor Vell"}).constFirst();
    m_popover.controller().togglePopover(atTheTopRight);
    PopoverWindow* window = m_popover.controller().popover();
    const int withOne = window->height();

    const LightDevice* strip = m_rig.bringUpLights({"Strano"}).constFirst();
    EXPECT_EQ(window->height(), withOne + heightOf(*strip) + LumidockViewController::rowSpacing);
    EXPECT_EQ(m_popover.controller().contentViewController()->rows().size(), 2);

    // A light that is hidden leaves the list, through the manager's report to its clients.
    m_rig.manager().visibleDevices().at(0)->setHidden(true);
    EXPECT_EQ(m_popover.controller().contentViewController()->rows().size(), 1);
    EXPECT_EQ(window->height(), withOne + heightOf(*strip) - heightOf(*white));
}

TEST_F(PopoverTest, DetachingHandsAWindowOfThePopoversSizeToTheCoordinator)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    m_popover.controller().togglePopover(atTheTopRight);
    const QSize size = m_popover.controller().popover()->size();
    // Both are the application's windows to a screen reader, named after it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m_popover.controller().popover())->role(), QAccessible::Window);

    QTest::mouseClick(m_popover.controller().contentViewController()->detachButton(), Qt::LeftButton);

    EXPECT_EQ(m_popover.coordinator().made, 1);
    ASSERT_NE(m_popover.coordinator().opened, nullptr);
    EXPECT_EQ(m_popover.coordinator().opened->window()->size(), size);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_popover.coordinator().opened->window());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QCoreApplication::applicationName());
    EXPECT_EQ(m_popover.coordinator().opened->contentViewController()->rows().size(), 2);
    EXPECT_EQ(m_popover.coordinator().opened->contentViewController()->detachButton()->isVisibleTo(
                  m_popover.coordinator().opened->contentViewController()),
              false);
    EXPECT_EQ(m_popover.coordinator().closes, std::vector<PopoverCloseReason>{PopoverCloseReason::detachToWindow});
    EXPECT_EQ(m_popover.controller().popover(), nullptr);
}

TEST_F(PopoverTest, WithoutAWindowTheDetachButtonLeavesThePopoverOpen)
{
    m_popover.coordinator().makesWindows = false;
    m_popover.controller().togglePopover(atTheTopRight);
    m_popover.controller().detach();
    EXPECT_TRUE(m_popover.controller().isShown());
    EXPECT_TRUE(m_popover.coordinator().closes.empty());

    m_popover.controller().setWindowCoordinator(nullptr);
    m_popover.controller().detach();
    EXPECT_TRUE(m_popover.controller().isShown());
    EXPECT_EQ(m_popover.coordinator().made, 1);
}

// With the keyboard alone: Tab walks from the main power button through the rows.
TEST_F(PopoverTest, TabReachesThePowerButtonAndEveryRow)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    // As the program runs: the lights are controlled, so their rows take the keyboard.
    m_rig.manager().start();
    m_popover.controller().togglePopover(atTheTopRight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_popover.controller().popover()));
    LumidockViewController* list = m_popover.controller().contentViewController();
    QApplication::setActiveWindow(m_popover.controller().popover());
    list->mainPowerButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->mainPowerButton()->hasFocus());

    QSet<TableCellView*> reached;
    for (int step = 0; step < 10; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (TableCellView* row : list->rows()) {
            if (row->isAncestorOf(QApplication::focusWidget())) {
                reached.insert(row);
            }
        }
    }
    EXPECT_EQ(reached.size(), 2);
}

// The popover and the main window open with the keyboard on the first light, where a person starts; the main
// window brought back keeps the focus where the person left it.
TEST_F(PopoverTest, TheListsOpenWithTheFocusOnTheFirstLight)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    // Only controlled lights' rows take the focus.
    m_rig.manager().start();
    m_popover.controller().togglePopover(atTheTopRight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_popover.controller().popover()));
    const LumidockViewController* list = m_popover.controller().contentViewController();
    QWidget* focus = m_popover.controller().popover()->focusWidget();
    EXPECT_TRUE(focus != nullptr && list->rows().first()->isAncestorOf(focus)) << focus;

    LumidockWindowController controller(m_rig.manager());
    controller.showWindow();
    const QList<TableCellView*> rows = controller.contentViewController()->rows();
    focus = controller.window()->focusWidget();
    ASSERT_TRUE(focus != nullptr && rows.first()->isAncestorOf(focus)) << focus;
    QWidget* later = controller.contentViewController()->mainPowerButton();
    later->setFocus();
    controller.showWindow();
    EXPECT_EQ(controller.window()->focusWidget(), later);
    m_rig.manager().stop();
}

// A window opened before its lights can be controlled starts on the top bar; the first light's row takes the focus
// once it can, unless the person has moved it meanwhile.
TEST_F(PopoverTest, TheFirstLightTakesTheFocusTheTopBarHeldForIt)
{
    for (const bool personMovedIt : {false, true}) {
        SCOPED_TRACE(personMovedIt ? "moved by the person" : "left where it started");
        m_rig.bringUpLights({"Vantor Vell"});
        LumidockWindowController controller(m_rig.manager());
        QMenu preferences;
        preferences.addAction(QStringLiteral("Preferences\u2026"));
        controller.contentViewController()->setPreferencesMenu(&preferences);
        QAction addAccessory(QStringLiteral("Add Accessory\u2026"));
        controller.contentViewController()->setAddAccessoryAction(&addAccessory);
        controller.showWindow();
        const LumidockViewController& list = *controller.contentViewController();
        QWidget* const waiting = controller.window()->focusWidget();
        ASSERT_NE(waiting, nullptr);
        ASSERT_FALSE(list.rows().first()->isAncestorOf(waiting));
        if (personMovedIt) {
            QTest::keyClick(waiting, Qt::Key_Tab);
            ASSERT_NE(controller.window()->focusWidget(), waiting);
        }
        QWidget* const before = controller.window()->focusWidget();

        m_rig.manager().start();
        QWidget* const focus = controller.window()->focusWidget();
        if (personMovedIt) {
            EXPECT_EQ(focus, before);
        } else {
            EXPECT_TRUE(focus != nullptr && list.rows().first()->isAncestorOf(focus)) << focus;
        }
        m_rig.manager().stop();
    }
}

// Tab goes along the top bar left to right, as its buttons are laid out, and every stop of the window is named and
// shows its focus.
TEST_F(PopoverTest, TabGoesAlongTheTopBarFromLeftToRight)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    // Controlled: the main power button and the rows take the focus.
    m_rig.manager().start();
    QMenu preferences;
    preferences.addAction(QStringLiteral("Preferences\u2026"));
    QAction addAccessory(QStringLiteral("Add Accessory\u2026"));
    const auto walkTopBar = [](LumidockViewController& list, qsizetype buttons) {
        // Laid out: a button shown since has its place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        list.mainPowerButton()->setFocus(Qt::TabFocusReason);
        QList<QToolButton*> shown;
        for (QToolButton* button :
             {list.mainPowerButton(), list.detachButton(), list.addAccessoryButton(), list.preferencesButton()}) {
            if (button->isVisibleTo(&list)) {
                shown.append(button);
            }
        }
        ASSERT_EQ(shown.size(), buttons);
        std::sort(shown.begin(), shown.end(), [&list](const QToolButton* a, const QToolButton* b) {
            return a->mapTo(&list, QPoint()).x() < b->mapTo(&list, QPoint()).x();
        });
        EXPECT_EQ(shown.first(), list.mainPowerButton());
        for (qsizetype next = 1; next < shown.size(); ++next) {
            QTest::keyClick(list.window()->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(list.window()->focusWidget(), shown.at(next))
                << "went to " << FocusWalk::describe(list.window()->focusWidget()).toStdString();
        }
        // From the top bar's last button into the first light's row.
        QTest::keyClick(list.window()->focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(list.rows().first()->isAncestorOf(list.window()->focusWidget()))
            << "went to " << FocusWalk::describe(list.window()->focusWidget()).toStdString();
        // Every stop, the top bar's and the rows', says what it is and shows its focus.
        const std::optional<QString> fault = FocusWalk::unseenStopsFault(*list.window());
        EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
    };
    {
        SCOPED_TRACE("popover");
        m_popover.controller().setPreferencesMenu(&preferences);
        m_popover.controller().setAddAccessoryAction(&addAccessory);
        m_popover.controller().togglePopover(atTheTopRight);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_popover.controller().popover()));
        walkTopBar(*m_popover.controller().contentViewController(), 4);
        m_popover.controller().togglePopover(atTheTopRight);
    }
    {
        SCOPED_TRACE("main window");
        LumidockWindowController window(m_rig.manager());
        window.contentViewController()->setPreferencesMenu(&preferences);
        window.contentViewController()->setAddAccessoryAction(&addAccessory);
        window.showWindow();
        ASSERT_TRUE(WidgetInput::showActive(*window.window()));
        walkTopBar(*window.contentViewController(), 3);
    }
    m_rig.manager().stop();
}

class MainWindowTest : public DeviceManagerFixture {};

// The zoomed window fits its rows and the top bar, about its vertical centre.
TEST_F(MainWindowTest, StandardFrameFitsTheRowsAboutTheCentre)
{
    m_rig.bringUpLights({"Vantor Vell", "Halvo", "Vantor Kesh"});
    // Controlled: no line above the rows.
    m_rig.manager().start();
    LumidockWindowController controller(m_rig.manager());
    controller.window()->setGeometry(100, 300, 400, 200);

    const int height = 3 * (PlainDeviceCell::rowHeight + LumidockViewController::rowSpacing) +
                       LumidockViewController::windowTopBarHeight;
    EXPECT_EQ(controller.standardFrame(), QRect(100, 300 - (height - 200) / 2, 400, height));
}

TEST_F(MainWindowTest, NeedsUpdatesWhileShownAndSaysWhenItCloses)
{
    LumidockWindowController controller(m_rig.manager());
    QSignalSpy closing(&controller, &LumidockWindowController::windowWillClose);
    EXPECT_FALSE(controller.needsDeviceUpdates());
    controller.showWindow();
    EXPECT_TRUE(controller.needsDeviceUpdates());
    EXPECT_EQ(controller.contentViewController()->popoverController(), nullptr);
    controller.window()->close();
    EXPECT_FALSE(controller.needsDeviceUpdates());
    EXPECT_EQ(closing.count(), 1);
}

// A click on a panel lies outside the available area: the popover opens beside it all the same, not across the
// screen; before any click it opens at the panels' edge, never in the middle of the screen.
TEST(PopoverPlacementTest, OpensAtTheIconOrElseBesideTheClickOrElseAtThePanelsEdge)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect belowTopPanel(0, 24, 1000, 776);
    const QRect aboveBottomPanel(0, 0, 1000, 770);
    const QRect besideLeftPanel(40, 0, 960, 800);
    const QSize popover(300, 400);
    const struct {
        const char* name;
        std::optional<QRect> icon;
        std::optional<QPoint> clickPlace;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"below an icon in a top panel", QRect(500, 0, 20, 20), std::nullopt, screen, QPoint(360, 20)},
        {"above an icon in a bottom panel", QRect(500, 780, 20, 20), std::nullopt, screen, QPoint(360, 380)},
        {"kept within the right edge", QRect(980, 0, 20, 20), std::nullopt, screen, QPoint(700, 20)},
        {"beside the click without the icon's place", QRect(), QPoint(100, 10), screen, QPoint(0, 11)},
        {"beside a click on a top panel at the left", std::nullopt, QPoint(40, 8), belowTopPanel, QPoint(0, 25)},
        {"beside a click on a bottom panel", std::nullopt, QPoint(600, 790), aboveBottomPanel, QPoint(450, 369)},
        {"a click off the screen taken into it", std::nullopt, QPoint(5000, 5000), screen, QPoint(700, 399)},
        {"before a click, at a top panel's right end", std::nullopt, std::nullopt, belowTopPanel, QPoint(700, 24)},
        {"before a click, at a bottom panel's right end", std::nullopt, std::nullopt, aboveBottomPanel,
         QPoint(700, 370)},
        {"before a click, at a left panel's bottom end", std::nullopt, std::nullopt, besideLeftPanel, QPoint(40, 400)},
        {"before a click without panels, at the top right", std::nullopt, std::nullopt, screen, QPoint(700, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PopoverPlacement::topLeft(popover, c.icon, c.clickPlace, c.available, screen), c.expected) << c.name;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
