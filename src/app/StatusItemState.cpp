/*
 * Works out from the current state and an event which state follows and what the caller has to do.
 * The rule is move, which uses neither clock nor members and leaves the quitting states to
 * quittingMove. handle keeps the state, adds the passing of time and returns the action without
 * carrying it out.
 */
#include "app/StatusItemState.h"

namespace {

// launchClickWaiting is not among these: the launch has completed there, only its click is
// outstanding.
bool isLaunching(StatusItemState::State state)
{
    using State = StatusItemState::State;
    return state == State::launching || state == State::launchingInTheirHands ||
           state == State::launchingPopoverClosedByPress || state == State::launchingQuitting;
}

bool isQuitting(StatusItemState::State state)
{
    using State = StatusItemState::State;
    return state == State::launchingQuitting || state == State::quitting;
}

// While the program quits it opens nothing; a refused quit hands it back to the person, the launch's stage kept.
StatusItemState::Move quittingMove(StatusItemState::State state, StatusItemState::Event event)
{
    using State = StatusItemState::State;
    using Event = StatusItemState::Event;
    using Action = StatusItemState::Action;
    const bool launching = state == State::launchingQuitting;
    switch (event) {
    case Event::launchCompleted:
    case Event::launchCompletedAtLogin:
        // Records that the launch is over, so that a later refusal leads to launched and not back
        // to a launch stage whose completion has already come.
        return {State::quitting, Action::none};
    case Event::quitRefused:
        return {launching ? State::launchingInTheirHands : State::launched, Action::none};
    default:
        return {state, Action::none};
    }
}

bool remembersPress(StatusItemState::State state)
{
    using State = StatusItemState::State;
    return state == State::launchingPopoverClosedByPress || state == State::popoverClosedByPress;
}

} // namespace

StatusItemState::Move StatusItemState::move(State state, Event event)
{
    // Must come first: launchingQuitting also counts as launching, and the cases below would open
    // lights during a quit.
    if (isQuitting(state)) {
        return quittingMove(state, event);
    }
    const bool launching = isLaunching(state);
    // Where the person's taking the program in hand leads, and a press that closed the popover: the launch's stage
    // stays what it was.
    const State inTheirHands = launching ? State::launchingInTheirHands : State::launched;
    const State closedByPress = launching ? State::launchingPopoverClosedByPress : State::popoverClosedByPress;
    switch (event) {
    case Event::launchCompleted:
    case Event::launchCompletedAtLogin:
        if (state == State::launching && event == Event::launchCompleted) {
            return {State::launchClickWaiting, Action::waitForModalWindows};
        }
        if (!launching) {
            return {state, Action::none};
        }
        // A remembered press outlives the launch's end, so the click it began is still held back.
        return {remembersPress(state) ? State::popoverClosedByPress : State::launched, Action::none};
    case Event::launchClickDue:
        // If the person clicked the icon meanwhile, the state is already launched and the lights
        // are not opened a second time.
        if (state == State::launchClickWaiting) {
            return {State::launched, Action::openLights};
        }
        return {state, Action::none};
    case Event::iconClicked:
        // The click uses up the remembered press: this one opens nothing, the next one opens the
        // lights.
        return {inTheirHands, remembersPress(state) ? Action::none : Action::openLights};
    case Event::menuOpened:
    case Event::popoverClosed:
        return {inTheirHands, Action::none};
    case Event::popoverClosedByMenuPress:
        return {inTheirHands, Action::openMenu};
    case Event::popoverClosedByPress:
        return {closedByPress, Action::none};
    case Event::closingClickSpanPassed:
        // Only the memory of the press ends here; an untouched launch stays untouched.
        return {remembersPress(state) ? inTheirHands : state, Action::none};
    case Event::reopenRequested:
        return {state, launching ? Action::none : Action::openLights};
    case Event::lastWindowClosed:
        // While the launch's click is still to come, the window it opens is on its way.
        return {state, launching || state == State::launchClickWaiting ? Action::none : Action::endProgram};
    case Event::setupEnded:
        // The person set up a light: the lights come back, where the new one shows up.
        return {inTheirHands, Action::openLights};
    case Event::trayLost:
        return {state, Action::openLights};
    case Event::quitStarted:
        return {launching ? State::launchingQuitting : State::quitting, Action::none};
    case Event::quitRefused:
        // A refusal that answers a running quit is handled in quittingMove; here there is none to
        // take back.
        return {state, Action::none};
    }
    return {state, Action::none};
}

bool StatusItemState::isLaunchComplete() const
{
    return !isLaunching(m_state);
}

StatusItemState::Action StatusItemState::handle(Event event)
{
    const Clock::TimePoint now = m_clock.now();
    // No timer ends the span; it is checked when a click comes. After a press at 1000 ms, a click
    // at 1299 ms opens nothing, while one at 1300 ms first forgets the press and then opens the
    // lights.
    if (event == Event::iconClicked && remembersPress(m_state) && now - m_popoverClosedByPressAt >= closingClickSpan) {
        m_state = move(m_state, Event::closingClickSpanPassed).next;
    }
    if (event == Event::popoverClosedByPress) {
        m_popoverClosedByPressAt = now;
    }
    const Move next = move(m_state, event);
    m_state = next.next;
    return next.action;
}
