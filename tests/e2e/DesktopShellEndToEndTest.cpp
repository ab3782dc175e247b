// The program's life on a desktop as a new user meets it: with no tray at all, with a tray that starts after the
// program (as a panel does that starts after the autostarted program at login), with a StatusNotifierItem tray that
// starts together with it, with a tray from the start, and with a tray that ends while the program runs. Each case
// arranges its tray itself: the program always starts on a desktop without one.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/desktop/DesktopWindows.h"
#include "tests/support/desktop/StatusNotifierTray.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until the program has ended after its last window closed: the deferred termination waits for tracking, within its
// own bound of 5 s.
constexpr auto shellEndLimit = 15s;
// Until the window manager has done what it was asked to (framing, minimising, raising).
constexpr auto shellWindowLimit = 10s;

const QString shellMainWindowTitle = QStringLiteral("Lumidock");

class DesktopShellEndToEndTest : public DesktopEndToEndTest {
protected:
    void setUpCase() override { m_windows = std::make_unique<DesktopWindows>(*s_desktop); }

    // The main window as the window manager knows it, once it shows.
    std::optional<QString> mainWindow() const
    {
        std::optional<QString> window;
        waitUntil(
            [&] {
                return (window = m_windows->find(m_program->process().processId(), shellMainWindowTitle)).has_value();
            },
            shellWindowLimit);
        return window;
    }

    // A tray host on the desktop from now on, which the program is to find by itself.
    void startTray()
    {
        m_tray = std::make_unique<TrayHost>(*s_desktop);
        ASSERT_TRUE(m_tray->start()) << m_tray->errorString().toStdString();
        if (m_program) {
            m_program->setTray(m_tray.get());
        }
    }

    // The main window in front, as a person brings it before pressing the window manager's Alt+F4.
    void activateMainWindow()
    {
        const std::optional<QString> window = mainWindow();
        ASSERT_TRUE(window) << "no main window";
        ASSERT_TRUE(m_windows->activate(*window)) << s_desktop->errorString().toStdString();
    }

    // Closes the main window with Alt+F4, until it has left the program's windows.
    void closeMainWindow()
    {
        ASSERT_NO_FATAL_FAILURE(activateMainWindow());
        ASSERT_TRUE(m_program->closeActiveWindow({AccessibleRole::Frame, shellMainWindowTitle}))
            << m_program->errorString().toStdString();
    }

    // Starts the program and the StatusNotifierItem tray together, as both start at login, until the program's item
    // is in the tray and its launch is complete. The program's own click at the end of its launch shows the popover
    // when its item came first, else the main window: either is closed as a person closes it.
    void startWithStatusNotifierTray(StatusNotifierTray& tray)
    {
        ASSERT_NO_FATAL_FAILURE(prepareProgram());
        ASSERT_TRUE(tray.start()) << tray.errorString().toStdString();
        ASSERT_TRUE(m_program->start()) << m_program->errorString().toStdString();
        const qint64 program = m_program->process().processId();
        ASSERT_TRUE(tray.waitForItem(program)) << tray.errorString().toStdString() << "; the program wrote:\n"
                                               << m_program->output().toStdString();
        ASSERT_NO_FATAL_FAILURE(waitForCompleteLaunch());
        ASSERT_TRUE(waitUntil([&] { return shownPopover() || m_windows->find(program, shellMainWindowTitle); },
                              shellWindowLimit))
            << "the launch showed nothing; the program wrote:\n"
            << m_program->output().toStdString();
        if (shownPopover()) {
            ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
            ASSERT_TRUE(waitUntil([&] { return !shownPopover(); }, shellWindowLimit)) << "Escape left the popover open";
        } else {
            ASSERT_NO_FATAL_FAILURE(closeMainWindow());
        }
    }

    // Starts the program with a tray until the popover its launch opens shows.
    void startInTrayUntilTheLaunchsPopover()
    {
        ASSERT_NO_FATAL_FAILURE(startTray());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(waitForCompleteLaunch());
        ASSERT_TRUE(waitUntil([&] { return shownPopover().has_value(); }, shellWindowLimit))
            << "the launch showed no popover; the program wrote:\n"
            << m_program->output().toStdString();
    }

    // Starts the program and shows its lights as a person does: the main window without a tray, else the popover.
    void startAndShowLights()
    {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        m_lights = m_program->openLights();
        ASSERT_TRUE(m_lights) << m_program->errorString().toStdString();
    }

    // Until the program's launch has completed, with its own click a moment after its start.
    void waitForCompleteLaunch()
    {
        ASSERT_TRUE(waitUntil(
            [&] { return m_program->output().contains(QStringLiteral("completeLaunch(launchedAsLoginItem:)")); },
            EndToEndTimes::programTimeout))
            << "the launch did not complete; the program wrote:\n"
            << m_program->output().toStdString();
    }

    // The popover as the window manager sees it, while it shows: a pop-up it leaves alone.
    std::optional<QString> shownPopover() const
    {
        return m_windows->findPopup(m_program->process().processId(), shellMainWindowTitle);
    }

    // Waits until the program has ended, with status 0.
    void expectProgramEnds()
    {
        EXPECT_EQ(m_program->process().waitForEnd(shellEndLimit), 0)
            << m_program->process().errorString().toStdString() << "; the program wrote:\n"
            << m_program->output().toStdString();
        m_program.reset();
    }

    std::unique_ptr<DesktopWindows> m_windows;
    std::optional<AccessibleObject> m_lights;
};

// Without a tray the main window opens inside the screen, title bar included, and its top bar's "…" menu opens.
TEST_P(DesktopShellEndToEndTest, WithoutATrayTheWindowLiesOnTheScreenAndItsMenuOpens)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), QStringLiteral("Desk Light")));
    ASSERT_NO_FATAL_FAILURE(startAndShowLights());
    ASSERT_TRUE(waitUntil(
        [&] {
            return m_program->find({AccessibleRole::CheckBox, QStringLiteral("Power of Desk Light")}).has_value();
        },
        EndToEndTimes::programTimeout))
        << m_program->output().toStdString();

    const std::optional<QRect> screen = m_windows->screen();
    ASSERT_TRUE(screen) << s_desktop->errorString().toStdString();
    const std::optional<QString> window = mainWindow();
    ASSERT_TRUE(window) << "no main window; the program wrote:\n" << m_program->output().toStdString();
    std::optional<QRect> frame;
    ASSERT_TRUE(waitUntil([&] { return (frame = m_windows->frame(*window)).has_value(); }, shellWindowLimit))
        << s_desktop->errorString().toStdString();
    EXPECT_TRUE(screen->contains(*frame)) << "the frame " << frame->x() << "," << frame->y() << " " << frame->width()
                                          << "x" << frame->height() << " leaves the screen";
    const std::optional<QRect> content = m_lights->screenExtents();
    ASSERT_TRUE(content);
    EXPECT_TRUE(frame->contains(*content));

    const std::optional<AccessibleObject> menu = m_program->openStatusMenu();
    ASSERT_TRUE(menu) << m_program->errorString().toStdString();
    EXPECT_TRUE(m_program->find({AccessibleRole::MenuItem, QStringLiteral("Quit Lumidock")}));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
}

// Without a tray nothing would be left to reach the program by: closing its window ends it, as a person's quit does.
TEST_P(DesktopShellEndToEndTest, WithoutATrayClosingTheWindowEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(startAndShowLights());
    // Nothing asks the ending program about its windows: Qt drops, without freeing, its answer to a question that
    // comes while it closes its accessibility connection, and the sanitizer build would report it.
    ASSERT_NO_FATAL_FAILURE(activateMainWindow());
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("alt+F4")));
    expectProgramEnds();
}

// Without a tray closing the window would end the program: Escape, pressed out of habit (twice, as from a field),
// leaves it open and the program running; the close key, Ctrl+W, still closes it, which ends the program.
TEST_P(DesktopShellEndToEndTest, WithoutATrayEscapeLeavesTheWindowOpenAndCtrlWClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), QStringLiteral("Desk Light")));
    ASSERT_NO_FATAL_FAILURE(startAndShowLights());
    ASSERT_NO_FATAL_FAILURE(waitForCompleteLaunch());
    ASSERT_NO_FATAL_FAILURE(activateMainWindow());

    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
    EXPECT_FALSE(m_program->process().waitForEnd(2s)) << "Escape ended the program; it wrote:\n"
                                                      << m_program->output().toStdString();
    ASSERT_TRUE(m_program->process().isRunning());
    EXPECT_TRUE(m_lights->hasState(AccessibleState::Showing)) << "Escape closed the window";

    ASSERT_NO_FATAL_FAILURE(activateMainWindow());
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+w")));
    expectProgramEnds();
}

// A tray that starts after the program gets its icon; the open window stays open, and once it is closed the program
// stays in the tray, where a click opens the popover.
TEST_P(DesktopShellEndToEndTest, ATrayStartedLaterGetsTheIconAndThePopoverOpensFromIt)
{
    ASSERT_NO_FATAL_FAILURE(startAndShowLights());

    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_TRUE(m_program->trayIcon()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                       << m_program->output().toStdString();
    EXPECT_TRUE(m_lights->hasState(AccessibleState::Showing)) << "the open window stays open";

    ASSERT_NO_FATAL_FAILURE(closeMainWindow());
    EXPECT_FALSE(m_program->process().waitForEnd(1s)) << "the program lives in the tray now";
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                         << m_program->output().toStdString();
    EXPECT_TRUE(shownPopover()) << "the popover, not the window";
    EXPECT_FALSE(m_windows->find(m_program->process().processId(), shellMainWindowTitle));
}

// A panel with a StatusNotifierItem tray that starts together with the program, as both start at login, registers its
// watcher and host while the program launches: the program's item goes into it, whichever of the two comes first. A
// click on the item opens the popover, also right after Escape closed the one the launch opened, and the next click
// closes it.
TEST_P(DesktopShellEndToEndTest, AStatusNotifierTrayStartingWithTheProgramGetsTheIcon)
{
    StatusNotifierTray tray(*s_desktop);
    ASSERT_NO_FATAL_FAILURE(startWithStatusNotifierTray(tray));
    const qint64 program = m_program->process().processId();

    // The bar's click, as it reaches the item over the bus.
    ASSERT_TRUE(tray.activateItem(program)) << tray.errorString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownPopover().has_value(); }, shellWindowLimit))
        << "no popover; the program wrote:\n"
        << m_program->output().toStdString();
    EXPECT_FALSE(m_windows->find(program, shellMainWindowTitle)) << "the popover, not the window";
    ASSERT_TRUE(tray.activateItem(program)) << tray.errorString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !shownPopover(); }, shellWindowLimit)) << "a second click left the popover open";
}

// A right click on the icon gives the menu, also while the popover shows (the one the launch opened): the press
// that closes the popover is the menu's, and the menu's Quit ends the program.
TEST_P(DesktopShellEndToEndTest, ARightClickWithThePopoverShownOpensTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startInTrayUntilTheLaunchsPopover());
    const std::optional<QRect> icon = m_program->trayIcon();
    ASSERT_TRUE(icon) << m_program->errorString().toStdString();

    ASSERT_TRUE(m_program->input().click(icon->center(), Qt::RightButton));
    ASSERT_TRUE(m_program->enterMenu()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                        << m_program->output().toStdString();
    ASSERT_TRUE(m_program->chooseMenuItem(QStringLiteral("Quit Lumidock"))) << m_program->errorString().toStdString();
    expectProgramEnds();
}

// A StatusNotifierItem tray says only that its icon was clicked, not where the icon is: the program takes it to be
// where the pointer was. A right click there with the popover that click opened gives the menu, as on an X11 tray.
TEST_P(DesktopShellEndToEndTest, OnAStatusNotifierTrayARightClickOnTheIconWithThePopoverShownOpensTheMenu)
{
    StatusNotifierTray tray(*s_desktop);
    ASSERT_NO_FATAL_FAILURE(startWithStatusNotifierTray(tray));
    const qint64 program = m_program->process().processId();

    // The bar along the top edge, its icon near the right end; the bar's click reaches the item over the bus.
    const QPoint icon(DesktopSession::screenSize.width() - 40, 8);
    ASSERT_TRUE(m_program->input().moveTo(icon));
    ASSERT_TRUE(tray.activateItem(program)) << tray.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shownPopover().has_value(); }, shellWindowLimit))
        << "no popover; the program wrote:\n"
        << m_program->output().toStdString();

    ASSERT_TRUE(m_program->input().click(icon + QPoint(6, 4), Qt::RightButton));
    ASSERT_TRUE(m_program->enterMenu()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                        << m_program->output().toStdString();
    ASSERT_TRUE(m_program->chooseMenuItem(QStringLiteral("Quit Lumidock"))) << m_program->errorString().toStdString();
    expectProgramEnds();
}

// A StatusNotifierItem tray says nothing of where its icon is: the popover opens beside the place the icon was clicked
// from, there the bar's left end (a place on the bar, above the screen's available area), not across the screen.
TEST_P(DesktopShellEndToEndTest, OnAStatusNotifierTrayThePopoverOpensBesideThePlaceClicked)
{
    StatusNotifierTray tray(*s_desktop);
    ASSERT_NO_FATAL_FAILURE(startWithStatusNotifierTray(tray));
    const qint64 program = m_program->process().processId();

    const QPoint clicked(40, 8);
    ASSERT_TRUE(m_program->input().moveTo(clicked));
    ASSERT_TRUE(tray.activateItem(program)) << tray.errorString().toStdString();
    const std::optional<AccessibleObject> popover = m_program->openLights();
    ASSERT_TRUE(popover && shownPopover()) << "no popover; the program wrote:\n" << m_program->output().toStdString();
    const std::optional<QRect> extents = popover->screenExtents();
    ASSERT_TRUE(extents);
    EXPECT_TRUE(extents->left() <= clicked.x() && clicked.x() <= extents->right() &&
                extents->top() < DesktopSession::screenSize.height() / 4)
        << "the popover at " << extents->x() << "," << extents->y() << " " << extents->width() << "x"
        << extents->height() << " is not beside " << clicked.x() << "," << clicked.y();
}

// A tray that ends while the program runs (its panel quits) leaves the program as one started without a tray: its
// main window shows within seconds and the program goes on. A tray that comes back gets the icon again.
TEST_P(DesktopShellEndToEndTest, ATrayThatEndsLeavesTheMainWindowShown)
{
    ASSERT_NO_FATAL_FAILURE(startInTrayUntilTheLaunchsPopover());
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !shownPopover(); }, shellWindowLimit)) << "Escape left the popover open";
    ASSERT_TRUE(m_program->trayIcon()) << m_program->errorString().toStdString();

    m_program->setTray(nullptr);
    m_tray.reset();
    EXPECT_TRUE(mainWindow()) << "no main window; the program wrote:\n" << m_program->output().toStdString();
    EXPECT_TRUE(m_program->process().isRunning());

    ASSERT_NO_FATAL_FAILURE(startTray());
    EXPECT_TRUE(m_program->trayIcon()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                       << m_program->output().toStdString();
}

// The same with a StatusNotifierItem tray whose watcher and bar end: the main window shows, and a tray that comes
// back gets a new item.
TEST_P(DesktopShellEndToEndTest, AStatusNotifierTrayThatEndsLeavesTheMainWindowShown)
{
    auto tray = std::make_unique<StatusNotifierTray>(*s_desktop);
    ASSERT_NO_FATAL_FAILURE(startWithStatusNotifierTray(*tray));

    tray.reset();
    EXPECT_TRUE(mainWindow()) << "no main window; the program wrote:\n" << m_program->output().toStdString();
    EXPECT_TRUE(m_program->process().isRunning());

    tray = std::make_unique<StatusNotifierTray>(*s_desktop);
    ASSERT_TRUE(tray->start()) << tray->errorString().toStdString();
    EXPECT_TRUE(tray->waitForItem(m_program->process().processId()))
        << tray->errorString().toStdString() << "; the program wrote:\n"
        << m_program->output().toStdString();
}

// Starting the program again while it sits in the tray shows the popover: the tray icon's own window and a closed
// popover are no windows a person sees.
TEST_P(DesktopShellEndToEndTest, ASecondStartWhileInTheTrayShowsThePopover)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(startAndShowLights());
    // The program answers a second start once its launch is complete; a slow machine may show the popover before.
    ASSERT_NO_FATAL_FAILURE(waitForCompleteLaunch());
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !shownPopover(); }, shellWindowLimit)) << "Escape left the popover open";

    ASSERT_EQ(m_program->process().runAnotherCopy(EndToEndTimes::programTimeout), 0)
        << m_program->process().errorString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownPopover().has_value(); }, shellWindowLimit))
        << "no popover; the program wrote:\n"
        << m_program->output().toStdString();
    EXPECT_TRUE(m_program->output().contains(QStringLiteral("applicationShouldHandleReopen(_:hasVisibleWindows:) NO")));
    EXPECT_FALSE(m_windows->find(m_program->process().processId(), shellMainWindowTitle))
        << "the popover, not the window";
}

// The main window the popover became comes back from the window manager's minimised state on a click on the icon.
TEST_P(DesktopShellEndToEndTest, AMinimisedWindowComesBackOnATrayClick)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(startAndShowLights());
    // The program's own click a moment after its start would bring the window back as well: it comes first.
    ASSERT_NO_FATAL_FAILURE(waitForCompleteLaunch());
    const std::optional<AccessibleObject> detach =
        AccessibilityClient::findBelow(*m_lights, {AccessibleRole::PushButton, QStringLiteral("Open in a window")});
    ASSERT_TRUE(detach && detach->doAction(QStringLiteral("Press")));
    const std::optional<QString> window = mainWindow();
    ASSERT_TRUE(window) << "no main window; the program wrote:\n" << m_program->output().toStdString();
    // A window manager ignores a minimise request for a window it has not framed yet, as no person can make one.
    ASSERT_TRUE(waitUntil([&] { return m_windows->frame(*window).has_value(); }, shellWindowLimit));

    ASSERT_TRUE(m_windows->minimise(*window)) << s_desktop->errorString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_windows->isMinimised(*window) == true; }, shellWindowLimit));
    const std::optional<QRect> icon = m_program->trayIcon();
    ASSERT_TRUE(icon) << m_program->errorString().toStdString();
    ASSERT_TRUE(m_program->input().click(icon->center()));
    EXPECT_TRUE(waitUntil([&] { return m_windows->isMinimised(*window) == false; }, shellWindowLimit))
        << "the window stays minimised; the program wrote:\n"
        << m_program->output().toStdString();
    EXPECT_TRUE(m_program->waitFor({AccessibleRole::Frame, shellMainWindowTitle}));
}

// Every case starts the program on a desktop without a tray.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopShellEndToEndTest, ::testing::Values(DesktopKind::MainWindow),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
