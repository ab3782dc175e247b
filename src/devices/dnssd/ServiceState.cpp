#include "devices/dnssd/ServiceState.h"

namespace {

using State = ServiceState::State;
using Action = ServiceState::Action;
using Actions = ServiceState::Actions;

// The state once the search has reported the service removed.
State going(State state)
{
    switch (state) {
    case State::accepted:
        return State::acceptedGoing;
    case State::emptied:
        return State::emptiedGoing;
    case State::found:
    case State::revived:
        return State::foundGoing;
    default:
        return state;
    }
}

// The state once a service whose removal waited came back.
State back(State state)
{
    switch (state) {
    case State::foundGoing:
        return State::found;
    case State::acceptedGoing:
        return State::accepted;
    case State::emptiedGoing:
        return State::emptied;
    default:
        return state;
    }
}

// The state once the delegate no longer has a light for the service; a waiting removal goes on waiting.
State withoutLight(State state)
{
    switch (state) {
    case State::accepted:
    case State::emptied:
        return State::found;
    case State::acceptedGoing:
    case State::emptiedGoing:
        return State::foundGoing;
    default:
        return state;
    }
}

// The state once the delegate made a light for the service.
State withLight(State state)
{
    switch (state) {
    case State::found:
    case State::revived:
        return State::accepted;
    case State::foundGoing:
        return State::acceptedGoing;
    default:
        return state;
    }
}

// The search reporting a service it had withdrawn once more makes it an ordinary found one.
State reportedAgain(State state)
{
    return state == State::revived ? State::found : state;
}

} // namespace

bool ServiceState::isAccepted(State state)
{
    return state == State::accepted || state == State::emptied || state == State::acceptedGoing ||
           state == State::emptiedGoing;
}

bool ServiceState::isGoing(State state)
{
    return state == State::foundGoing || state == State::acceptedGoing || state == State::emptiedGoing;
}

bool ServiceState::isEmptied(State state)
{
    return state == State::emptied || state == State::emptiedGoing;
}

ServiceState::Move ServiceState::move(State state, Event event)
{
    if (state == State::forgotten) {
        return {state, {}};
    }
    const bool accepted = isAccepted(state);
    const bool waitsToGo = isGoing(state);
    switch (event) {
    case Event::reported:
        if (waitsToGo) {
            // Back in time: where it was, as if it had never gone.
            return {back(state), accepted ? Actions{Action::logReturn, Action::tellKept, Action::resolveReturned}
                                          : Actions{Action::logReturn, Action::resolveReturned}};
        }
        return {reportedAgain(state), {Action::resolveIfDue}};
    case Event::reportedStillRemoved:
        return {state, {Action::resolveIfDue}};
    case Event::removed:
        if (waitsToGo) {
            return {state, {}};
        }
        return {going(state),
                accepted ? Actions{Action::startRemovalWait, Action::tellGoing} : Actions{Action::startRemovalWait}};
    case Event::removalDue:
        if (!waitsToGo) {
            return {state, {}};
        }
        return {State::forgotten, accepted ? Actions{Action::tellRemoved, Action::keepForRevival, Action::untrack}
                                           : Actions{Action::untrack}};
    case Event::resolved:
        if (accepted) {
            return {state, {}};
        }
        return {reportedAgain(state), {Action::offer}};
    case Event::resolvedElsewhere:
        if (!accepted) {
            return move(state, Event::resolved);
        }
        // Its light still speaks to where the service was: the delegate lets it go, and is offered it anew.
        return {withoutLight(state), {Action::logMove, Action::tellMovedAway, Action::offer}};
    case Event::resolveFailed:
        // A withdrawn service tried once more: it is gone.
        if (state == State::revived) {
            return {State::forgotten, {Action::untrack}};
        }
        return {state, {}};
    case Event::offerAccepted:
        return {withLight(state), {}};
    case Event::txtFilled:
        if (isEmptied(state)) {
            return {state == State::emptied ? State::accepted : State::acceptedGoing, {}};
        }
        return {state, accepted ? Actions{} : Actions{Action::offer}};
    case Event::txtEmptied:
        if (state == State::accepted || state == State::acceptedGoing) {
            return {state == State::accepted ? State::emptied : State::emptiedGoing, {Action::startEmptiedWait}};
        }
        return {state, {}};
    case Event::emptiedDue:
        if (!isEmptied(state)) {
            return {state, {}};
        }
        return {withoutLight(state), {Action::tellRemoved}};
    case Event::askedAgain:
        return {withoutLight(state), {Action::forgetResolution, Action::resolveIfDue}};
    case Event::placeTaken:
        return {State::forgotten, accepted ? Actions{Action::tellRemoved, Action::release} : Actions{Action::release}};
    }
    return {state, {}};
}
