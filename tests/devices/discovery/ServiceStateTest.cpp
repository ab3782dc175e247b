/*
 * Checks the moves of a discovered service's state machine against a complete table of
 * expectations. A row pairs a state and an event with the next state and the actions written as
 * text, and what the machine returns is turned into the same text before the two are compared. A
 * second check walks the product of states and events without the table, looking for rules on the
 * order of actions, and a third pins down what each state says about itself. The machine is asked
 * through static calls with the state passed in, so no row is set up by an earlier one.
 */
#include "devices/dnssd/ServiceState.h"
#include "tests/support/StateTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {
namespace LUMIDOCK_UNITY_ID {

using S = ServiceState::State;
using E = ServiceState::Event;
using A = ServiceState::Action;

// In the order of the enumerations, for the failure messages.
const char* const stateNames[] = {"found",         "accepted",     "emptied", "foundGoing",
                                  "acceptedGoing", "emptiedGoing", "revived", "forgotten"};
// Indexed by the value of the event. The assertions below compare lengths only, so an enumerator
// inserted or moved needs its name put at the same place by hand, or failures are reported under
// the wrong event.
const char* const eventNames[] = {"reported",  "reportedStillRemoved", "removed",       "removalDue",
                                  "resolved",  "resolvedElsewhere",    "resolveFailed", "offerAccepted",
                                  "txtFilled", "txtEmptied",           "emptiedDue",    "askedAgain",
                                  "placeTaken"};
// These spellings are more than message text: the actions column of the table is compared with
// them letter by letter, so renaming one here means renaming it in each row that uses it.
const char* const actionNames[] = {
    "none",          "resolveIfDue", "resolveReturned", "forgetResolution", "startRemovalWait", "startEmptiedWait",
    "logReturn",     "tellGoing",    "tellKept",        "tellRemoved",      "logMove",          "tellMovedAway",
    "tellAddresses", "offer",        "keepForRevival",  "untrack",          "release"};

// One expected move. The names are held as text rather than as a list of actions, so a failed
// comparison prints both sequences readably and a row without actions is simply an empty string.
struct Row {
    S state;
    E event;
    // Equal to state where the event changes nothing, which a row still has to say explicitly.
    S next;
    // The names of the actions, in order.
    const char* actions;
};

// Enumerators count up from zero, so the last one's value plus one is the number of states:
// forgotten is 7, which gives 8. This holds as long as forgotten stays the last enumerator.
constexpr std::size_t stateCount = static_cast<std::size_t>(S::forgotten) + 1;
// Rests in the same way on placeTaken being the last event: 12 plus one gives 13, and with 8
// states that makes the 104 rows of the table.
constexpr std::size_t eventCount = static_cast<std::size_t>(E::placeTaken) + 1;
// Stops the build when a name list and its enumeration differ in length, before a look-up by value
// could read past the end of an array.
static_assert(std::size(stateNames) == stateCount && std::size(eventNames) == eventCount);
// Needs release to be the last action, as its value plus one stands for the number of actions.
static_assert(std::size(actionNames) == static_cast<std::size_t>(A::release) + 1);

// Every event in every state.
const Row moves[] = {
    // Followed, no light: resolved as due, offered with each record, gone only after the wait.
    {S::found, E::reported, S::found, "resolveIfDue"},
    {S::found, E::reportedStillRemoved, S::found, "resolveIfDue"},
    {S::found, E::removed, S::foundGoing, "startRemovalWait"},
    {S::found, E::removalDue, S::found, ""},
    {S::found, E::resolved, S::found, "offer"},
    {S::found, E::resolvedElsewhere, S::found, "offer"},
    {S::found, E::resolveFailed, S::found, ""},
    {S::found, E::offerAccepted, S::accepted, ""},
    {S::found, E::txtFilled, S::found, "offer"},
    {S::found, E::txtEmptied, S::found, ""},
    {S::found, E::emptiedDue, S::found, ""},
    {S::found, E::askedAgain, S::found, "forgetResolution, resolveIfDue"},
    {S::found, E::placeTaken, S::forgotten, "release"},
    // A light was made for it: its going is told when it begins, a move lets the light go and offers it anew.
    {S::accepted, E::reported, S::accepted, "resolveIfDue"},
    {S::accepted, E::reportedStillRemoved, S::accepted, "resolveIfDue"},
    {S::accepted, E::removed, S::acceptedGoing, "startRemovalWait, tellGoing"},
    {S::accepted, E::removalDue, S::accepted, ""},
    {S::accepted, E::resolved, S::accepted, "tellAddresses"},
    {S::accepted, E::resolvedElsewhere, S::found, "logMove, tellMovedAway, offer"},
    {S::accepted, E::resolveFailed, S::accepted, ""},
    {S::accepted, E::offerAccepted, S::accepted, ""},
    {S::accepted, E::txtFilled, S::accepted, ""},
    {S::accepted, E::txtEmptied, S::emptied, "startEmptiedWait"},
    {S::accepted, E::emptiedDue, S::accepted, ""},
    {S::accepted, E::askedAgain, S::found, "forgetResolution, resolveIfDue"},
    {S::accepted, E::placeTaken, S::forgotten, "tellRemoved, release"},
    // Its record emptied: refilled in time it is as it was; its wait over, the light goes and the service stays.
    {S::emptied, E::reported, S::emptied, "resolveIfDue"},
    {S::emptied, E::reportedStillRemoved, S::emptied, "resolveIfDue"},
    {S::emptied, E::removed, S::emptiedGoing, "startRemovalWait, tellGoing"},
    {S::emptied, E::removalDue, S::emptied, ""},
    {S::emptied, E::resolved, S::emptied, "tellAddresses"},
    {S::emptied, E::resolvedElsewhere, S::found, "logMove, tellMovedAway, offer"},
    {S::emptied, E::resolveFailed, S::emptied, ""},
    {S::emptied, E::offerAccepted, S::emptied, ""},
    {S::emptied, E::txtFilled, S::accepted, ""},
    {S::emptied, E::txtEmptied, S::emptied, ""},
    {S::emptied, E::emptiedDue, S::found, "tellRemoved"},
    {S::emptied, E::askedAgain, S::found, "forgetResolution, resolveIfDue"},
    {S::emptied, E::placeTaken, S::forgotten, "tellRemoved, release"},
    // Gone, no light: back in time it was never gone, but is resolved again; its wait over, it is forgotten.
    {S::foundGoing, E::reported, S::found, "logReturn, resolveReturned"},
    {S::foundGoing, E::reportedStillRemoved, S::foundGoing, "resolveIfDue"},
    {S::foundGoing, E::removed, S::foundGoing, ""},
    {S::foundGoing, E::removalDue, S::forgotten, "untrack"},
    {S::foundGoing, E::resolved, S::foundGoing, "offer"},
    {S::foundGoing, E::resolvedElsewhere, S::foundGoing, "offer"},
    {S::foundGoing, E::resolveFailed, S::foundGoing, ""},
    {S::foundGoing, E::offerAccepted, S::acceptedGoing, ""},
    {S::foundGoing, E::txtFilled, S::foundGoing, "offer"},
    {S::foundGoing, E::txtEmptied, S::foundGoing, ""},
    {S::foundGoing, E::emptiedDue, S::foundGoing, ""},
    {S::foundGoing, E::askedAgain, S::foundGoing, "forgetResolution, resolveIfDue"},
    {S::foundGoing, E::placeTaken, S::forgotten, "release"},
    // Gone with a light: back in time the delegate hears it kept it; its wait over, the light goes and the service is
    // kept aside for one more try.
    {S::acceptedGoing, E::reported, S::accepted, "logReturn, tellKept, resolveReturned"},
    {S::acceptedGoing, E::reportedStillRemoved, S::acceptedGoing, "resolveIfDue"},
    {S::acceptedGoing, E::removed, S::acceptedGoing, ""},
    {S::acceptedGoing, E::removalDue, S::forgotten, "tellRemoved, keepForRevival, untrack"},
    {S::acceptedGoing, E::resolved, S::acceptedGoing, "tellAddresses"},
    {S::acceptedGoing, E::resolvedElsewhere, S::foundGoing, "logMove, tellMovedAway, offer"},
    {S::acceptedGoing, E::resolveFailed, S::acceptedGoing, ""},
    {S::acceptedGoing, E::offerAccepted, S::acceptedGoing, ""},
    {S::acceptedGoing, E::txtFilled, S::acceptedGoing, ""},
    {S::acceptedGoing, E::txtEmptied, S::emptiedGoing, "startEmptiedWait"},
    {S::acceptedGoing, E::emptiedDue, S::acceptedGoing, ""},
    {S::acceptedGoing, E::askedAgain, S::foundGoing, "forgetResolution, resolveIfDue"},
    {S::acceptedGoing, E::placeTaken, S::forgotten, "tellRemoved, release"},
    // Gone with an emptied record: whichever wait ends first lets the light go.
    {S::emptiedGoing, E::reported, S::emptied, "logReturn, tellKept, resolveReturned"},
    {S::emptiedGoing, E::reportedStillRemoved, S::emptiedGoing, "resolveIfDue"},
    {S::emptiedGoing, E::removed, S::emptiedGoing, ""},
    {S::emptiedGoing, E::removalDue, S::forgotten, "tellRemoved, keepForRevival, untrack"},
    {S::emptiedGoing, E::resolved, S::emptiedGoing, "tellAddresses"},
    {S::emptiedGoing, E::resolvedElsewhere, S::foundGoing, "logMove, tellMovedAway, offer"},
    {S::emptiedGoing, E::resolveFailed, S::emptiedGoing, ""},
    {S::emptiedGoing, E::offerAccepted, S::emptiedGoing, ""},
    {S::emptiedGoing, E::txtFilled, S::acceptedGoing, ""},
    {S::emptiedGoing, E::txtEmptied, S::emptiedGoing, ""},
    {S::emptiedGoing, E::emptiedDue, S::foundGoing, "tellRemoved"},
    {S::emptiedGoing, E::askedAgain, S::foundGoing, "forgetResolution, resolveIfDue"},
    {S::emptiedGoing, E::placeTaken, S::forgotten, "tellRemoved, release"},
    // Tried once more after its withdrawal: a resolution or a report makes it found again, a failure ends it.
    {S::revived, E::reported, S::found, "resolveIfDue"},
    {S::revived, E::reportedStillRemoved, S::revived, "resolveIfDue"},
    {S::revived, E::removed, S::foundGoing, "startRemovalWait"},
    {S::revived, E::removalDue, S::revived, ""},
    {S::revived, E::resolved, S::found, "offer"},
    {S::revived, E::resolvedElsewhere, S::found, "offer"},
    {S::revived, E::resolveFailed, S::forgotten, "untrack"},
    {S::revived, E::offerAccepted, S::accepted, ""},
    {S::revived, E::txtFilled, S::revived, "offer"},
    {S::revived, E::txtEmptied, S::revived, ""},
    {S::revived, E::emptiedDue, S::revived, ""},
    {S::revived, E::askedAgain, S::revived, "forgetResolution, resolveIfDue"},
    {S::revived, E::placeTaken, S::forgotten, "release"},
    // No longer followed: nothing moves it.
    {S::forgotten, E::reported, S::forgotten, ""},
    {S::forgotten, E::reportedStillRemoved, S::forgotten, ""},
    {S::forgotten, E::removed, S::forgotten, ""},
    {S::forgotten, E::removalDue, S::forgotten, ""},
    {S::forgotten, E::resolved, S::forgotten, ""},
    {S::forgotten, E::resolvedElsewhere, S::forgotten, ""},
    {S::forgotten, E::resolveFailed, S::forgotten, ""},
    {S::forgotten, E::offerAccepted, S::forgotten, ""},
    {S::forgotten, E::txtFilled, S::forgotten, ""},
    {S::forgotten, E::txtEmptied, S::forgotten, ""},
    {S::forgotten, E::emptiedDue, S::forgotten, ""},
    {S::forgotten, E::askedAgain, S::forgotten, ""},
    {S::forgotten, E::placeTaken, S::forgotten, ""},
};

// Joins the names of a move's actions in the order they are to be carried out. For tellRemoved
// followed by release the result is "tellRemoved, release"; a move that holds nothing but none
// gives an empty string, matching the rows that expect no action.
std::string actionsText(const ServiceState::Actions& actions)
{
    std::string text;
    for (const A action : actions) {
        // none fills the unused places of the list and is left out, so the table need not mention
        // it.
        if (action != A::none) {
            // The separator goes before a name and only once there is text, so neither end of the
            // result carries a stray comma.
            text += std::string(text.empty() ? "" : ", ") + actionNames[static_cast<int>(action)];
        }
    }
    return text;
}

TEST(ServiceStateTest, EveryEventInEveryStateMovesAsTheTableSays)
{
    // The helper gets the name lists as well as the rows, and the function below judges a single
    // row.
    expectEveryEventInEveryState(moves, stateNames, eventNames, [](const Row& row) {
        const ServiceState::Move move = ServiceState::move(row.state, row.event);
        // Names are compared instead of the enumerators so that a failure shows "found" and
        // "accepted" rather than two bare numbers.
        EXPECT_STREQ(stateNames[static_cast<int>(move.next)], stateNames[static_cast<int>(row.next)]);
        // One side is a std::string, so this compares the characters and not the addresses. The
        // order of the actions counts: "release, tellRemoved" would not match "tellRemoved,
        // release".
        EXPECT_EQ(actionsText(move.actions), row.actions);
    });
}

// The browser carries the actions out on the service's record, so the one that ends the record comes last, and a
// move ends it exactly when it leaves the service forgotten; the delegate hears of a light only where it has one.
TEST(ServiceStateTest, OnlyAMoveToForgottenEndsTheRecordAndOnlyALightIsToldOf)
{
    // Goes by the counts and not by the rows, so these rules are tested for all 104 pairs even if
    // the table is edited along with the machine.
    for (std::size_t s = 0; s < stateCount; ++s) {
        for (std::size_t e = 0; e < eventCount; ++e) {
            const auto state = static_cast<S>(s);
            SCOPED_TRACE(std::string(stateNames[s]) + " on " + eventNames[e]);
            const ServiceState::Move move = ServiceState::move(state, static_cast<E>(e));
            // Both flags start anew for each move and, once set, stay set to the end of its list.
            bool ended = false;
            bool noneSeen = false;
            for (const A action : move.actions) {
                // Tested before ended is updated below, so the ending action does not trip over
                // itself. Padding is allowed to follow it: release followed by none passes,
                // release followed by tellRemoved fails.
                EXPECT_FALSE(ended && action != A::none) << "an action after the record ended";
                // The first none closes the list. An action behind it, as in offer, none, untrack,
                // would be a gap in the middle, which actionsText would hide because it skips
                // none.
                EXPECT_FALSE(noneSeen && action != A::none) << "an action after the end of the list";
                noneSeen = noneSeen || action == A::none;
                // Two actions end a record: untrack, as when a removal wait runs out, and release,
                // when the place is taken.
                ended = ended || action == A::untrack || action == A::release;
                if (action == A::tellGoing || action == A::tellKept || action == A::tellRemoved ||
                    action == A::tellMovedAway || action == A::tellAddresses) {
                    // Judged by the state before the move, since the light may be gone after it:
                    // emptied on resolvedElsewhere tells of the move away and leaves the service
                    // found, which has no light.
                    EXPECT_TRUE(ServiceState::isAccepted(state)) << actionNames[static_cast<int>(action)];
                }
            }
            // The second half exempts a service that was forgotten already. It stays forgotten on
            // each event but has no record left to end, so no ending action is expected; found on
            // placeTaken, by contrast, must contain one.
            EXPECT_EQ(ended, move.next == S::forgotten && state != S::forgotten);
        }
    }
}

// The three questions are independent of each other, so each state is checked for all of them:
// emptiedGoing answers yes three times, while revived answers no three times because its light
// went with the withdrawal.
TEST(ServiceStateTest, TheStatesSayWhatWaits)
{
    const struct {
        S state;
        bool accepted;
        bool going;
        bool emptied;
    } cases[] = {
        {S::found, false, false, false},     {S::accepted, true, false, false},     {S::emptied, true, false, true},
        {S::foundGoing, false, true, false}, {S::acceptedGoing, true, true, false}, {S::emptiedGoing, true, true, true},
        {S::revived, false, false, false},   {S::forgotten, false, false, false},
    };
    // A state added to the enumeration before forgotten raises the count and stops the build until
    // it has a row here.
    static_assert(std::size(cases) == stateCount);
    for (const auto& c : cases) {
        SCOPED_TRACE(stateNames[static_cast<int>(c.state)]);
        EXPECT_EQ(ServiceState::isAccepted(c.state), c.accepted);
        EXPECT_EQ(ServiceState::isGoing(c.state), c.going);
        EXPECT_EQ(ServiceState::isEmptied(c.state), c.emptied);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
