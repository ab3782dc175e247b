#include "devices/dnssd/ServiceState.h"

namespace {

using State = ServiceState::State;
using Action = ServiceState::Action;
using Actions = ServiceState::Actions;

// The state of a followed service from what holds for it: whether the delegate has a light for it, whether that
// light's record emptied, and whether the search's removal of it waits.
State compose(bool accepted, bool emptied, bool going)
{
    if (!accepted) {
        return going ? State::foundGoing : State::found;
    }
    if (emptied) {
        return going ? State::emptiedGoing : State::emptied;
    }
    return going ? State::acceptedGoing : State::accepted;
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
    const bool emptied = isEmptied(state);
    const bool going = isGoing(state);
    switch (event) {
    case Event::reported:
        if (going) {
            // Back in time: where it was, as if it had never gone.
            return {compose(accepted, emptied, false),
                    accepted ? Actions{Action::logReturn, Action::tellKept, Action::resolveReturned}
                             : Actions{Action::logReturn, Action::resolveReturned}};
        }
        return {reportedAgain(state), {Action::resolveIfDue}};
    case Event::reportedStillRemoved:
        return {state, {Action::resolveIfDue}};
    case Event::removed:
        if (going) {
            return {state, {}};
        }
        return {compose(accepted, emptied, true),
                accepted ? Actions{Action::startRemovalWait, Action::tellGoing} : Actions{Action::startRemovalWait}};
    case Event::removalDue:
        if (!going) {
            return {state, {}};
        }
        return {State::forgotten, accepted ? Actions{Action::tellRemoved, Action::keepForRevival, Action::untrack}
                                           : Actions{Action::untrack}};
    case Event::resolved:
        if (accepted) {
            // The same host, maybe by its other family after a new lease of the address its light was reached at.
            return {state, {Action::tellAddresses}};
        }
        return {reportedAgain(state), {Action::offer}};
    case Event::resolvedElsewhere:
        if (!accepted) {
            return move(state, Event::resolved);
        }
        // Its light still speaks to where the service was: the delegate lets it go, and is offered it anew.
        return {compose(false, false, going), {Action::logMove, Action::tellMovedAway, Action::offer}};
    case Event::resolveFailed:
        // A withdrawn service tried once more: it is gone.
        if (state == State::revived) {
            return {State::forgotten, {Action::untrack}};
        }
        return {state, {}};
    case Event::offerAccepted:
        return {accepted ? state : compose(true, false, going), {}};
    case Event::txtFilled:
        if (emptied) {
            return {compose(true, false, going), {}};
        }
        return {state, accepted ? Actions{} : Actions{Action::offer}};
    case Event::txtEmptied:
        if (accepted && !emptied) {
            return {compose(true, true, going), {Action::startEmptiedWait}};
        }
        return {state, {}};
    case Event::emptiedDue:
        if (!emptied) {
            return {state, {}};
        }
        return {compose(false, false, going), {Action::tellRemoved}};
    case Event::askedAgain:
        // One tried once more after its withdrawal stays so: a failed resolution still ends it.
        return {state == State::revived ? state : compose(false, false, going),
                {Action::forgetResolution, Action::resolveIfDue}};
    case Event::placeTaken:
        return {State::forgotten, accepted ? Actions{Action::tellRemoved, Action::release} : Actions{Action::release}};
    }
    return {state, {}};
}
