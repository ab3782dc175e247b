#include "devices/dnssd/ServiceState.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace {
namespace LUMIDOCK_UNITY_ID {

using S = ServiceState::State;
using E = ServiceState::Event;
using A = ServiceState::Action;

// In the order of the enumerations, for the failure messages.
const char* const stateNames[] = {"found",         "accepted",     "emptied", "foundGoing",
                                  "acceptedGoing", "emptiedGoing", "revived", "forgotten"};
const char* const eventNames[] = {"reported",  "reportedStillRemoved", "removed",       "removalDue",
                                  "resolved",  "resolvedElsewhere",    "resolveFailed", "offerAccepted",
                                  "txtFilled", "txtEmptied",           "emptiedDue",    "askedAgain",
                                  "placeTaken"};
const char* const actionNames[] = {
    "none",      "resolveIfDue",   "resolveReturned", "forgetResolution", "startRemovalWait", "startEmptiedWait",
    "logReturn", "tellGoing",      "tellKept",        "tellRemoved",      "logMove",          "tellMovedAway",
    "offer",     "keepForRevival", "untrack",         "release"};
constexpr std::size_t stateCount = static_cast<std::size_t>(S::forgotten) + 1;
constexpr std::size_t eventCount = static_cast<std::size_t>(E::placeTaken) + 1;
static_assert(std::size(stateNames) == stateCount && std::size(eventNames) == eventCount);
static_assert(std::size(actionNames) == static_cast<std::size_t>(A::release) + 1);

struct Row {
    S state;
    E event;
    S next;
    ServiceState::Actions actions;
};

// Every event in every state.
const Row moves[] = {
    // Followed, no light: resolved as due, offered with each record, gone only after the wait.
    {S::found, E::reported, S::found, {A::resolveIfDue}},
    {S::found, E::reportedStillRemoved, S::found, {A::resolveIfDue}},
    {S::found, E::removed, S::foundGoing, {A::startRemovalWait}},
    {S::found, E::removalDue, S::found, {}},
    {S::found, E::resolved, S::found, {A::offer}},
    {S::found, E::resolvedElsewhere, S::found, {A::offer}},
    {S::found, E::resolveFailed, S::found, {}},
    {S::found, E::offerAccepted, S::accepted, {}},
    {S::found, E::txtFilled, S::found, {A::offer}},
    {S::found, E::txtEmptied, S::found, {}},
    {S::found, E::emptiedDue, S::found, {}},
    {S::found, E::askedAgain, S::found, {A::forgetResolution, A::resolveIfDue}},
    {S::found, E::placeTaken, S::forgotten, {A::release}},
    // A light was made for it: its going is told when it begins, a move lets the light go and offers it anew.
    {S::accepted, E::reported, S::accepted, {A::resolveIfDue}},
    {S::accepted, E::reportedStillRemoved, S::accepted, {A::resolveIfDue}},
    {S::accepted, E::removed, S::acceptedGoing, {A::startRemovalWait, A::tellGoing}},
    {S::accepted, E::removalDue, S::accepted, {}},
    {S::accepted, E::resolved, S::accepted, {}},
    {S::accepted, E::resolvedElsewhere, S::found, {A::logMove, A::tellMovedAway, A::offer}},
    {S::accepted, E::resolveFailed, S::accepted, {}},
    {S::accepted, E::offerAccepted, S::accepted, {}},
    {S::accepted, E::txtFilled, S::accepted, {}},
    {S::accepted, E::txtEmptied, S::emptied, {A::startEmptiedWait}},
    {S::accepted, E::emptiedDue, S::accepted, {}},
    {S::accepted, E::askedAgain, S::found, {A::forgetResolution, A::resolveIfDue}},
    {S::accepted, E::placeTaken, S::forgotten, {A::tellRemoved, A::release}},
    // Its record emptied: refilled in time it is as it was; its wait over, the light goes and the service stays.
    {S::emptied, E::reported, S::emptied, {A::resolveIfDue}},
    {S::emptied, E::reportedStillRemoved, S::emptied, {A::resolveIfDue}},
    {S::emptied, E::removed, S::emptiedGoing, {A::startRemovalWait, A::tellGoing}},
    {S::emptied, E::removalDue, S::emptied, {}},
    {S::emptied, E::resolved, S::emptied, {}},
    {S::emptied, E::resolvedElsewhere, S::found, {A::logMove, A::tellMovedAway, A::offer}},
    {S::emptied, E::resolveFailed, S::emptied, {}},
    {S::emptied, E::offerAccepted, S::emptied, {}},
    {S::emptied, E::txtFilled, S::accepted, {}},
    {S::emptied, E::txtEmptied, S::emptied, {}},
    {S::emptied, E::emptiedDue, S::found, {A::tellRemoved}},
    {S::emptied, E::askedAgain, S::found, {A::forgetResolution, A::resolveIfDue}},
    {S::emptied, E::placeTaken, S::forgotten, {A::tellRemoved, A::release}},
    // Gone, no light: back in time it was never gone, but is resolved again; its wait over, it is forgotten.
    {S::foundGoing, E::reported, S::found, {A::logReturn, A::resolveReturned}},
    {S::foundGoing, E::reportedStillRemoved, S::foundGoing, {A::resolveIfDue}},
    {S::foundGoing, E::removed, S::foundGoing, {}},
    {S::foundGoing, E::removalDue, S::forgotten, {A::untrack}},
    {S::foundGoing, E::resolved, S::foundGoing, {A::offer}},
    {S::foundGoing, E::resolvedElsewhere, S::foundGoing, {A::offer}},
    {S::foundGoing, E::resolveFailed, S::foundGoing, {}},
    {S::foundGoing, E::offerAccepted, S::acceptedGoing, {}},
    {S::foundGoing, E::txtFilled, S::foundGoing, {A::offer}},
    {S::foundGoing, E::txtEmptied, S::foundGoing, {}},
    {S::foundGoing, E::emptiedDue, S::foundGoing, {}},
    {S::foundGoing, E::askedAgain, S::foundGoing, {A::forgetResolution, A::resolveIfDue}},
    {S::foundGoing, E::placeTaken, S::forgotten, {A::release}},
    // Gone with a light: back in time the delegate hears it kept it; its wait over, the light goes and the service is
    // kept aside for one more try.
    {S::acceptedGoing, E::reported, S::accepted, {A::logReturn, A::tellKept, A::resolveReturned}},
    {S::acceptedGoing, E::reportedStillRemoved, S::acceptedGoing, {A::resolveIfDue}},
    {S::acceptedGoing, E::removed, S::acceptedGoing, {}},
    {S::acceptedGoing, E::removalDue, S::forgotten, {A::tellRemoved, A::keepForRevival, A::untrack}},
    {S::acceptedGoing, E::resolved, S::acceptedGoing, {}},
    {S::acceptedGoing, E::resolvedElsewhere, S::foundGoing, {A::logMove, A::tellMovedAway, A::offer}},
    {S::acceptedGoing, E::resolveFailed, S::acceptedGoing, {}},
    {S::acceptedGoing, E::offerAccepted, S::acceptedGoing, {}},
    {S::acceptedGoing, E::txtFilled, S::acceptedGoing, {}},
    {S::acceptedGoing, E::txtEmptied, S::emptiedGoing, {A::startEmptiedWait}},
    {S::acceptedGoing, E::emptiedDue, S::acceptedGoing, {}},
    {S::acceptedGoing, E::askedAgain, S::foundGoing, {A::forgetResolution, A::resolveIfDue}},
    {S::acceptedGoing, E::placeTaken, S::forgotten, {A::tellRemoved, A::release}},
    // Gone with an emptied record: whichever wait ends first lets the light go.
    {S::emptiedGoing, E::reported, S::emptied, {A::logReturn, A::tellKept, A::resolveReturned}},
    {S::emptiedGoing, E::reportedStillRemoved, S::emptiedGoing, {A::resolveIfDue}},
    {S::emptiedGoing, E::removed, S::emptiedGoing, {}},
    {S::emptiedGoing, E::removalDue, S::forgotten, {A::tellRemoved, A::keepForRevival, A::untrack}},
    {S::emptiedGoing, E::resolved, S::emptiedGoing, {}},
    {S::emptiedGoing, E::resolvedElsewhere, S::foundGoing, {A::logMove, A::tellMovedAway, A::offer}},
    {S::emptiedGoing, E::resolveFailed, S::emptiedGoing, {}},
    {S::emptiedGoing, E::offerAccepted, S::emptiedGoing, {}},
    {S::emptiedGoing, E::txtFilled, S::acceptedGoing, {}},
    {S::emptiedGoing, E::txtEmptied, S::emptiedGoing, {}},
    {S::emptiedGoing, E::emptiedDue, S::foundGoing, {A::tellRemoved}},
    {S::emptiedGoing, E::askedAgain, S::foundGoing, {A::forgetResolution, A::resolveIfDue}},
    {S::emptiedGoing, E::placeTaken, S::forgotten, {A::tellRemoved, A::release}},
    // Tried once more after its withdrawal: a resolution or a report makes it found again, a failure ends it.
    {S::revived, E::reported, S::found, {A::resolveIfDue}},
    {S::revived, E::reportedStillRemoved, S::revived, {A::resolveIfDue}},
    {S::revived, E::removed, S::foundGoing, {A::startRemovalWait}},
    {S::revived, E::removalDue, S::revived, {}},
    {S::revived, E::resolved, S::found, {A::offer}},
    {S::revived, E::resolvedElsewhere, S::found, {A::offer}},
    {S::revived, E::resolveFailed, S::forgotten, {A::untrack}},
    {S::revived, E::offerAccepted, S::accepted, {}},
    {S::revived, E::txtFilled, S::revived, {A::offer}},
    {S::revived, E::txtEmptied, S::revived, {}},
    {S::revived, E::emptiedDue, S::revived, {}},
    {S::revived, E::askedAgain, S::revived, {A::forgetResolution, A::resolveIfDue}},
    {S::revived, E::placeTaken, S::forgotten, {A::release}},
    // No longer followed: nothing moves it.
    {S::forgotten, E::reported, S::forgotten, {}},
    {S::forgotten, E::reportedStillRemoved, S::forgotten, {}},
    {S::forgotten, E::removed, S::forgotten, {}},
    {S::forgotten, E::removalDue, S::forgotten, {}},
    {S::forgotten, E::resolved, S::forgotten, {}},
    {S::forgotten, E::resolvedElsewhere, S::forgotten, {}},
    {S::forgotten, E::resolveFailed, S::forgotten, {}},
    {S::forgotten, E::offerAccepted, S::forgotten, {}},
    {S::forgotten, E::txtFilled, S::forgotten, {}},
    {S::forgotten, E::txtEmptied, S::forgotten, {}},
    {S::forgotten, E::emptiedDue, S::forgotten, {}},
    {S::forgotten, E::askedAgain, S::forgotten, {}},
    {S::forgotten, E::placeTaken, S::forgotten, {}},
};

std::string actionsText(const ServiceState::Actions& actions)
{
    std::string text;
    for (const A action : actions) {
        text += std::string(text.empty() ? "" : ", ") + actionNames[static_cast<int>(action)];
    }
    return text;
}

TEST(ServiceStateTest, EveryEventInEveryStateMovesAsTheTableSays)
{
    std::set<std::pair<S, E>> covered;
    for (const Row& row : moves) {
        SCOPED_TRACE(std::string(stateNames[static_cast<int>(row.state)]) + " on " +
                     eventNames[static_cast<int>(row.event)]);
        EXPECT_TRUE(covered.emplace(row.state, row.event).second) << "listed twice";
        const ServiceState::Move move = ServiceState::move(row.state, row.event);
        EXPECT_STREQ(stateNames[static_cast<int>(move.next)], stateNames[static_cast<int>(row.next)]);
        EXPECT_EQ(actionsText(move.actions), actionsText(row.actions));
    }
    EXPECT_EQ(covered.size(), stateCount * eventCount) << "every event in every state";
}

// The browser carries the actions out on the service's record, so the one that ends the record comes last, and a
// move ends it exactly when it leaves the service forgotten; the delegate hears of a light only where it has one.
TEST(ServiceStateTest, OnlyAMoveToForgottenEndsTheRecordAndOnlyALightIsToldOf)
{
    for (std::size_t s = 0; s < stateCount; ++s) {
        for (std::size_t e = 0; e < eventCount; ++e) {
            const auto state = static_cast<S>(s);
            SCOPED_TRACE(std::string(stateNames[s]) + " on " + eventNames[e]);
            const ServiceState::Move move = ServiceState::move(state, static_cast<E>(e));
            bool ended = false;
            bool noneSeen = false;
            for (const A action : move.actions) {
                EXPECT_FALSE(ended && action != A::none) << "an action after the record ended";
                EXPECT_FALSE(noneSeen && action != A::none) << "an action after the end of the list";
                noneSeen = noneSeen || action == A::none;
                ended = ended || action == A::untrack || action == A::release;
                if (action == A::tellGoing || action == A::tellKept || action == A::tellRemoved ||
                    action == A::tellMovedAway) {
                    EXPECT_TRUE(ServiceState::isAccepted(state)) << actionNames[static_cast<int>(action)];
                }
            }
            EXPECT_EQ(ended, move.next == S::forgotten && state != S::forgotten);
        }
    }
}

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
