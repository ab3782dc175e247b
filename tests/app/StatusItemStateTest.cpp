/*
 * Checks how the status item's state machine answers events, first as a plain table of moves and
 * then as a running object on a clock moved by hand. The table test asks the static move function
 * for the next state and the action and compares both with the row, so neither a clock nor an
 * earlier event plays a part. The other two tests build an object, send it events through handle
 * and advance the clock between them, because holding back a click depends on the time since the
 * press. The name lists must keep the order of the enumerations.
 */
#include "app/StatusItemState.h"
#include "tests/support/StateTable.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using S = StatusItemState::State;
using E = StatusItemState::Event;
using A = StatusItemState::Action;

// In the order of the enumerations, for the failure messages.
const char* const stateNames[] = {"launching",
                                  "launchingInTheirHands",
                                  "launchingPopoverClosedByPress",
                                  "launchClickWaiting",
                                  "launched",
                                  "popoverClosedByPress",
                                  "launchingQuitting",
                                  "quitting"};
// A name is looked up by the event's numeric value, so the order here has to be that of the
// enumeration. The assertions below compare only the number of names: two swapped names would
// still compile and make a failure message name the wrong event.
const char* const eventNames[] = {"launchCompleted",
                                  "launchCompletedAtLogin",
                                  "launchClickDue",
                                  "iconClicked",
                                  "menuOpened",
                                  "popoverClosedByPress",
                                  "popoverClosedByMenuPress",
                                  "popoverClosed",
                                  "closingClickSpanPassed",
                                  "reopenRequested",
                                  "lastWindowClosed",
                                  "setupEnded",
                                  "trayLost",
                                  "quitStarted",
                                  "quitRefused"};
// The action's value picks its name: openMenu has the value 4 and finds the fifth entry. An action
// added in the middle of the enumeration needs its name at the same place here.
const char* const actionNames[] = {"none", "openLights", "waitForModalWindows", "endProgram", "openMenu"};
// Derived from the last enumerator, which holds while the values run from zero without gaps and
// quitting stays the last state. Its value is 7, which gives 8 states.
constexpr std::size_t stateCount = static_cast<std::size_t>(S::quitting) + 1;
// In the same way quitRefused has to stay the last event. Its value 14 gives 15 events, so with 8
// states the table below holds 8 times 15, that is 120 rows.
constexpr std::size_t eventCount = static_cast<std::size_t>(E::quitRefused) + 1;
// Stops the build when a list and its enumeration differ in length. With a name too few, a lookup
// by the last value would read past the end of the list.
static_assert(std::size(stateNames) == stateCount && std::size(eventNames) == eventCount);
// The same check for the actions, counted from openMenu, which therefore has to stay the last of
// them.
static_assert(std::size(actionNames) == static_cast<std::size_t>(A::openMenu) + 1);

// One expected move: in this state, this event leads to the next state and asks for the action.
// For example, an icon click while launching leads to launchingInTheirHands and opens the lights,
// so that the launch's end, which finds that state, opens nothing more.
struct Row {
    S state;
    E event;
    // Equal to the state before where the event moves nothing. That alone does not mean the event
    // is ignored: a lost tray leaves launching as it is and still opens the lights.
    S next;
    // What the caller is asked to do, apart from the move itself. A quit started in launched
    // changes the state with no action, while a second start there opens the lights and changes no
    // state.
    A action;
};

// Every event in every state.
const Row moves[] = {
    // Nothing done yet: the launch's end opens the lights, once no question holds the program.
    {S::launching, E::launchCompleted, S::launchClickWaiting, A::waitForModalWindows},
    {S::launching, E::launchCompletedAtLogin, S::launched, A::none},
    {S::launching, E::launchClickDue, S::launching, A::none},
    {S::launching, E::iconClicked, S::launchingInTheirHands, A::openLights},
    {S::launching, E::menuOpened, S::launchingInTheirHands, A::none},
    {S::launching, E::popoverClosedByPress, S::launchingPopoverClosedByPress, A::none},
    {S::launching, E::popoverClosedByMenuPress, S::launchingInTheirHands, A::openMenu},
    {S::launching, E::popoverClosed, S::launchingInTheirHands, A::none},
    {S::launching, E::closingClickSpanPassed, S::launching, A::none},
    {S::launching, E::reopenRequested, S::launching, A::none},
    {S::launching, E::lastWindowClosed, S::launching, A::none},
    {S::launching, E::setupEnded, S::launchingInTheirHands, A::openLights},
    {S::launching, E::trayLost, S::launching, A::openLights},
    {S::launching, E::quitStarted, S::launchingQuitting, A::none},
    {S::launching, E::quitRefused, S::launching, A::none},
    // Taken in hand during the launch: its end opens nothing.
    {S::launchingInTheirHands, E::launchCompleted, S::launched, A::none},
    {S::launchingInTheirHands, E::launchCompletedAtLogin, S::launched, A::none},
    {S::launchingInTheirHands, E::launchClickDue, S::launchingInTheirHands, A::none},
    {S::launchingInTheirHands, E::iconClicked, S::launchingInTheirHands, A::openLights},
    {S::launchingInTheirHands, E::menuOpened, S::launchingInTheirHands, A::none},
    {S::launchingInTheirHands, E::popoverClosedByPress, S::launchingPopoverClosedByPress, A::none},
    {S::launchingInTheirHands, E::popoverClosedByMenuPress, S::launchingInTheirHands, A::openMenu},
    {S::launchingInTheirHands, E::popoverClosed, S::launchingInTheirHands, A::none},
    {S::launchingInTheirHands, E::closingClickSpanPassed, S::launchingInTheirHands, A::none},
    {S::launchingInTheirHands, E::reopenRequested, S::launchingInTheirHands, A::none},
    {S::launchingInTheirHands, E::lastWindowClosed, S::launchingInTheirHands, A::none},
    {S::launchingInTheirHands, E::setupEnded, S::launchingInTheirHands, A::openLights},
    {S::launchingInTheirHands, E::trayLost, S::launchingInTheirHands, A::openLights},
    {S::launchingInTheirHands, E::quitStarted, S::launchingQuitting, A::none},
    {S::launchingInTheirHands, E::quitRefused, S::launchingInTheirHands, A::none},
    // A press closed the popover during the launch: the next click only closed it; the launch's end keeps that.
    {S::launchingPopoverClosedByPress, E::launchCompleted, S::popoverClosedByPress, A::none},
    {S::launchingPopoverClosedByPress, E::launchCompletedAtLogin, S::popoverClosedByPress, A::none},
    {S::launchingPopoverClosedByPress, E::launchClickDue, S::launchingPopoverClosedByPress, A::none},
    {S::launchingPopoverClosedByPress, E::iconClicked, S::launchingInTheirHands, A::none},
    {S::launchingPopoverClosedByPress, E::menuOpened, S::launchingInTheirHands, A::none},
    {S::launchingPopoverClosedByPress, E::popoverClosedByPress, S::launchingPopoverClosedByPress, A::none},
    {S::launchingPopoverClosedByPress, E::popoverClosedByMenuPress, S::launchingInTheirHands, A::openMenu},
    {S::launchingPopoverClosedByPress, E::popoverClosed, S::launchingInTheirHands, A::none},
    {S::launchingPopoverClosedByPress, E::closingClickSpanPassed, S::launchingInTheirHands, A::none},
    {S::launchingPopoverClosedByPress, E::reopenRequested, S::launchingPopoverClosedByPress, A::none},
    {S::launchingPopoverClosedByPress, E::lastWindowClosed, S::launchingPopoverClosedByPress, A::none},
    {S::launchingPopoverClosedByPress, E::setupEnded, S::launchingInTheirHands, A::openLights},
    {S::launchingPopoverClosedByPress, E::trayLost, S::launchingPopoverClosedByPress, A::openLights},
    {S::launchingPopoverClosedByPress, E::quitStarted, S::launchingQuitting, A::none},
    {S::launchingPopoverClosedByPress, E::quitRefused, S::launchingPopoverClosedByPress, A::none},
    // The launch's click waits: it opens the lights unless the person acts first; a second start is answered, and
    // the last window closing ends nothing while the click that opens one is to come.
    {S::launchClickWaiting, E::launchCompleted, S::launchClickWaiting, A::none},
    {S::launchClickWaiting, E::launchCompletedAtLogin, S::launchClickWaiting, A::none},
    {S::launchClickWaiting, E::launchClickDue, S::launched, A::openLights},
    {S::launchClickWaiting, E::iconClicked, S::launched, A::openLights},
    {S::launchClickWaiting, E::menuOpened, S::launched, A::none},
    {S::launchClickWaiting, E::popoverClosedByPress, S::popoverClosedByPress, A::none},
    {S::launchClickWaiting, E::popoverClosedByMenuPress, S::launched, A::openMenu},
    {S::launchClickWaiting, E::popoverClosed, S::launched, A::none},
    {S::launchClickWaiting, E::closingClickSpanPassed, S::launchClickWaiting, A::none},
    {S::launchClickWaiting, E::reopenRequested, S::launchClickWaiting, A::openLights},
    {S::launchClickWaiting, E::lastWindowClosed, S::launchClickWaiting, A::none},
    {S::launchClickWaiting, E::setupEnded, S::launched, A::openLights},
    {S::launchClickWaiting, E::trayLost, S::launchClickWaiting, A::openLights},
    {S::launchClickWaiting, E::quitStarted, S::quitting, A::none},
    {S::launchClickWaiting, E::quitRefused, S::launchClickWaiting, A::none},
    // Launched: the person's clicks and second starts open the lights; the last window closing may end the program.
    {S::launched, E::launchCompleted, S::launched, A::none},
    {S::launched, E::launchCompletedAtLogin, S::launched, A::none},
    {S::launched, E::launchClickDue, S::launched, A::none},
    {S::launched, E::iconClicked, S::launched, A::openLights},
    {S::launched, E::menuOpened, S::launched, A::none},
    {S::launched, E::popoverClosedByPress, S::popoverClosedByPress, A::none},
    {S::launched, E::popoverClosedByMenuPress, S::launched, A::openMenu},
    {S::launched, E::popoverClosed, S::launched, A::none},
    {S::launched, E::closingClickSpanPassed, S::launched, A::none},
    {S::launched, E::reopenRequested, S::launched, A::openLights},
    {S::launched, E::lastWindowClosed, S::launched, A::endProgram},
    {S::launched, E::setupEnded, S::launched, A::openLights},
    {S::launched, E::trayLost, S::launched, A::openLights},
    {S::launched, E::quitStarted, S::quitting, A::none},
    {S::launched, E::quitRefused, S::launched, A::none},
    // A press closed the popover: only the next click is held back, not a second start.
    {S::popoverClosedByPress, E::launchCompleted, S::popoverClosedByPress, A::none},
    {S::popoverClosedByPress, E::launchCompletedAtLogin, S::popoverClosedByPress, A::none},
    {S::popoverClosedByPress, E::launchClickDue, S::popoverClosedByPress, A::none},
    {S::popoverClosedByPress, E::iconClicked, S::launched, A::none},
    {S::popoverClosedByPress, E::menuOpened, S::launched, A::none},
    {S::popoverClosedByPress, E::popoverClosedByPress, S::popoverClosedByPress, A::none},
    {S::popoverClosedByPress, E::popoverClosedByMenuPress, S::launched, A::openMenu},
    {S::popoverClosedByPress, E::popoverClosed, S::launched, A::none},
    {S::popoverClosedByPress, E::closingClickSpanPassed, S::launched, A::none},
    {S::popoverClosedByPress, E::reopenRequested, S::popoverClosedByPress, A::openLights},
    {S::popoverClosedByPress, E::lastWindowClosed, S::popoverClosedByPress, A::endProgram},
    {S::popoverClosedByPress, E::setupEnded, S::launched, A::openLights},
    {S::popoverClosedByPress, E::trayLost, S::popoverClosedByPress, A::openLights},
    {S::popoverClosedByPress, E::quitStarted, S::quitting, A::none},
    {S::popoverClosedByPress, E::quitRefused, S::popoverClosedByPress, A::none},
    // Quitting during the launch: nothing opens, nor ends the program again; the launch's end only moves its stage,
    // and a refused quit leaves the program in the person's hands.
    {S::launchingQuitting, E::launchCompleted, S::quitting, A::none},
    {S::launchingQuitting, E::launchCompletedAtLogin, S::quitting, A::none},
    {S::launchingQuitting, E::launchClickDue, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::iconClicked, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::menuOpened, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::popoverClosedByPress, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::popoverClosedByMenuPress, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::popoverClosed, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::closingClickSpanPassed, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::reopenRequested, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::lastWindowClosed, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::setupEnded, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::trayLost, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::quitStarted, S::launchingQuitting, A::none},
    {S::launchingQuitting, E::quitRefused, S::launchingInTheirHands, A::none},
    // Quitting: the windows closing for it open nothing in their place.
    {S::quitting, E::launchCompleted, S::quitting, A::none},
    {S::quitting, E::launchCompletedAtLogin, S::quitting, A::none},
    {S::quitting, E::launchClickDue, S::quitting, A::none},
    {S::quitting, E::iconClicked, S::quitting, A::none},
    {S::quitting, E::menuOpened, S::quitting, A::none},
    {S::quitting, E::popoverClosedByPress, S::quitting, A::none},
    {S::quitting, E::popoverClosedByMenuPress, S::quitting, A::none},
    {S::quitting, E::popoverClosed, S::quitting, A::none},
    {S::quitting, E::closingClickSpanPassed, S::quitting, A::none},
    {S::quitting, E::reopenRequested, S::quitting, A::none},
    {S::quitting, E::lastWindowClosed, S::quitting, A::none},
    {S::quitting, E::setupEnded, S::quitting, A::none},
    {S::quitting, E::trayLost, S::quitting, A::none},
    {S::quitting, E::quitStarted, S::quitting, A::none},
    {S::quitting, E::quitRefused, S::launched, A::none},
};

// An ignored event has a row too, one that keeps the state and asks for none, so nothing is left
// to a default. A new event therefore takes 8 more rows and a new state 15, or more precisely one
// for each event.
TEST(StatusItemStateTest, EveryEventInEveryStateMovesAsTheTableSays)
{
    expectEveryEventInEveryState(moves, stateNames, eventNames, [](const Row& row) {
        // The move is worked out from the row's two values alone, without an object. The rows thus
        // don't depend on their order, and a failing one leaves nothing behind for the next.
        const StatusItemState::Move move = StatusItemState::move(row.state, row.event);
        // Compares names instead of values so that a failure prints readable words. This is as
        // strict as comparing the values, because no two states share a name.
        EXPECT_STREQ(stateNames[static_cast<int>(move.next)], stateNames[static_cast<int>(row.next)]);
        // Checked even when the state was wrong, since the expectation above doesn't end the
        // check; one run then shows both halves of a wrong move.
        EXPECT_STREQ(actionNames[static_cast<int>(move.action)], actionNames[static_cast<int>(row.action)]);
    });
}

// The click that a press outside the popover began only closed it: a click within the span after the press is held
// back, once; one after the span, or the one after a held-back click, opens the lights. In the launch and after it.
TEST(StatusItemStateTest, OnlyTheClickSoonAfterAPressThatClosedThePopoverIsHeldBack)
{
    const struct {
        const char* name;
        // Whether the launch is ended before the press. It is also what isLaunchComplete has to
        // tell at the end, as neither the press nor the clicks may complete a launch.
        bool launched;
        // The time from the press to the first click. The two cases around closingClickSpan fix
        // its edge: one millisecond less still holds the click back, exactly the span no longer
        // does.
        std::chrono::milliseconds sincePress;
        // The answer to the first click only; the second opens the lights in all the cases.
        A firstClick;
    } cases[] = {
        {"at once, launched", true, 0ms, A::none},
        {"just within the span", true, StatusItemState::closingClickSpan - 1ms, A::none},
        {"after the span", true, StatusItemState::closingClickSpan, A::openLights},
        {"at once, during the launch", false, 0ms, A::none},
        {"after the span, during the launch", false, 5s, A::openLights},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and a new state for each case, so that no press or completed launch carries
        // over from the case before.
        ManualClock clock;
        StatusItemState state(clock);
        if (c.launched) {
            // The end of a launch at login leads straight to launched. The ordinary
            // launchCompleted would lead to launchClickWaiting and ask to wait for modal windows
            // first.
            state.handle(E::launchCompletedAtLogin);
        }
        // The press asks for nothing by itself. It only moves the state to popoverClosedByPress,
        // or to launchingPopoverClosedByPress during the launch, where the next click is held
        // back.
        EXPECT_EQ(state.handle(E::popoverClosedByPress), A::none);
        // The test sends no closingClickSpanPassed of its own: the state has to find out from the
        // clock it was given that the span is over.
        clock.advance(c.sincePress);
        EXPECT_EQ(state.handle(E::iconClicked), c.firstClick);
        // A held-back click uses up the hold. In launched, for example, the press leads to
        // popoverClosedByPress, the first click back to launched with none, and this second one
        // opens the lights.
        EXPECT_EQ(state.handle(E::iconClicked), A::openLights);
        EXPECT_EQ(state.isLaunchComplete(), c.launched);
    }
}

// The span runs from the last press that closed the popover.
TEST(StatusItemStateTest, ALaterPressStartsTheSpanAgain)
{
    // No launch event is sent here, so the whole test runs during the launch, where a press holds
    // back a click just as it does afterwards.
    ManualClock clock;
    StatusItemState state(clock);
    state.handle(E::popoverClosedByPress);
    // Exactly one span: by now the first press alone would no longer hold back a click.
    clock.advance(StatusItemState::closingClickSpan);
    state.handle(E::popoverClosedByPress);
    // The click comes one millisecond short of a span after the second press, but almost two spans
    // after the first. Were the span still counted from the first press, the click would open the
    // lights.
    clock.advance(StatusItemState::closingClickSpan - 1ms);
    EXPECT_EQ(state.handle(E::iconClicked), A::none);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
