#pragma once

#include <QtGlobal>

// The test command runs every benchmark once, briefly, only to find one that stopped working; bench/CMakeLists.txt
// sets LUMIDOCK_BENCH_BRIEF for those runs. A benchmark that measures over a fixed span of wall time or a fixed
// number of rounds takes the brief value there: the same steps and checks, but figures that mean nothing.
inline bool isBriefRun()
{
    return qEnvironmentVariableIsSet("LUMIDOCK_BENCH_BRIEF");
}

template <typename Value> Value fullOrBrief(Value full, Value brief)
{
    return isBriefRun() ? brief : full;
}
