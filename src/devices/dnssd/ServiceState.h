#pragma once

#include <array>

// Where one service the browser follows stands: whether the delegate made a light for it, whether the search's
// removal of it or an emptied TXT record waits to take effect, and whether it is an accepted service that went and is
// resolved once more. The browser tells it what happened to the service and carries out what it answers, in order;
// the resolution's own bookkeeping (ServiceResolution) and the waiting for room (ServiceCap) are not part of it.
//
// A light on a failing network makes its service go and come back many times a second, so a removal takes effect
// only once it has waited the browser's removalDelay: a return meanwhile puts the service back where it was (the
// delegate told, when it had accepted it), and has it resolved once more, as it may come back from another address.
// An emptied TXT record waits the same way before the service leaves the accepted ones; a record refilled meanwhile
// takes the wait back. An accepted service that resolves elsewhere leaves the accepted ones (its light speaks to where
// it was) and is offered anew from there; one that resolves to the same host by another address (its other family)
// stays, its light told where to reach it now. An accepted service whose removal took effect is kept aside, to be
// resolved once more after a pause (a daemon may report a service gone whose light still answers): resolving brings it
// back as found, a failure ends it.
class ServiceState final {
public:
    enum class State {
        // Found by the search, resolved or being resolved; the delegate made no light for it (yet).
        found,
        // The delegate made a light for it.
        accepted,
        // Accepted, and its TXT record emptied: it leaves the accepted ones unless the record is refilled in time.
        emptied,
        // As found, and the search reported it removed: forgotten unless it comes back in time.
        foundGoing,
        // As accepted, and the search reported it removed.
        acceptedGoing,
        // As emptied, and the search reported it removed.
        emptiedGoing,
        // Withdrawn once accepted and resolved once more after the pause; the search has not reported it since.
        revived,
        // No longer followed: gone, ended, or its place given to a waiting service.
        forgotten,
    };

    enum class Event {
        // The search reported it, and its reports now outnumber its removals.
        reported,
        // The search reported it, but still removed it more often than it reported it.
        reportedStillRemoved,
        // The search removed it as often as it had reported it.
        removed,
        // Its removal has waited its time.
        removalDue,
        // A resolution gave its address: where its light speaks to, or it has no light.
        resolved,
        // An accepted service resolved elsewhere (NetService::hasMovedFrom the service as accepted).
        resolvedElsewhere,
        resolveFailed,
        // The delegate made a light for it when it was offered.
        offerAccepted,
        txtFilled,
        txtEmptied,
        // Its TXT record has stayed empty for the removal's time.
        emptiedDue,
        // The delegate let its light go and wants it resolved and offered anew.
        askedAgain,
        // Its place goes to a waiting service: it gave up, or a light seen before needs the room.
        placeTaken,
    };

    enum class Action {
        none,
        // Resolves it unless it is resolved or resolving, or its last resolution began 30 s ago or less.
        resolveIfDue,
        // Resolves it once more unless a resolution runs, however recent the last: it came back, maybe from elsewhere.
        resolveReturned,
        // Forgets that it was resolved and when it last was.
        forgetResolution,
        // Its removal starts to wait, from now.
        startRemovalWait,
        // Its emptied record starts to wait, from now.
        startEmptiedWait,
        // The flap log hears that it came back.
        logReturn,
        // The delegate hears that its removal began to wait (bonjourBrowserWillRemoveService).
        tellGoing,
        // The delegate hears that it came back in time (bonjourBrowserDidKeepService).
        tellKept,
        // The delegate hears that it went (bonjourBrowserDidRemoveService).
        tellRemoved,
        // The move is logged, with the service as accepted and where it is now.
        logMove,
        // The delegate hears that the service as it accepted it went.
        tellMovedAway,
        // The delegate hears the addresses the service resolved to now, when they lack the one its light is reached at
        // (bonjourBrowserDidUpdateServiceAddresses).
        tellAddresses,
        // Offered to the delegate when its TXT record names a supported light.
        offer,
        // Kept aside to be resolved once more after the pause.
        keepForRevival,
        // No longer followed; a waiting service takes its place.
        untrack,
        // No longer followed, and waits for room again (it is still announced).
        release,
    };

    static constexpr std::size_t maximumActions = 3;
    // Carried out in order; the first none ends them.
    using Actions = std::array<Action, maximumActions>;

    struct Move {
        State next;
        Actions actions;
        bool operator==(const Move&) const = default;
    };

    // The one rule: the next state and what to do.
    static Move move(State state, Event event);

    // Whether the delegate has a light for a service in the state.
    static bool isAccepted(State state);
    // Whether the search's removal waits to take effect.
    static bool isGoing(State state);
    // Whether an emptied TXT record waits to take effect.
    static bool isEmptied(State state);
};
