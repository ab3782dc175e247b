#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <utility>

// Checks a state's one move function against a table of every event in every state. Each row (with the members
// `state` and `event`) is handed to `check` under a trace that names its state and event; the table must list each
// pair once, and all of them, so that a row left out fails. The names are in the order of their enumerations.
template <typename Row, std::size_t rows, typename Check>
void expectEveryEventInEveryState(const Row (&table)[rows], std::span<const char* const> stateNames,
                                  std::span<const char* const> eventNames, Check check)
{
    std::set<std::pair<std::size_t, std::size_t>> covered;
    for (const Row& row : table) {
        const auto state = static_cast<std::size_t>(row.state);
        const auto event = static_cast<std::size_t>(row.event);
        SCOPED_TRACE(std::string(stateNames[state]) + " on " + eventNames[event]);
        EXPECT_TRUE(covered.emplace(state, event).second) << "listed twice";
        check(row);
    }
    EXPECT_EQ(covered.size(), stateNames.size() * eventNames.size()) << "every event in every state";
}
