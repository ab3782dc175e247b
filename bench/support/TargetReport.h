#pragma once

#include "bench/support/BriefRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// Whether a figure has to stay at or below its target, or reach it.
enum class TargetBound { atMost, atLeast };

// Reports the figure of a benchmark against its target: the figure as a counter under its name, "within_target" 1 or 0,
// and, for a miss, the label of the benchmark's row in the report says which figure missed which target. A miss is a
// result, never an error: SkipWithError is for a benchmark that could not measure at all, and an error in a repetition
// also ends the whole binary in the library's aggregation of the repetitions (Google Benchmark 1.7 crashes in
// ComputeStats when the first repetition ended in error), taking every figure of the run with it. Brief runs
// (BriefRun.h) say nothing of a miss: their figures mean nothing. Answers whether the target was met.
inline bool reportTarget(benchmark::State& state, const char* figure, double value, double target, TargetBound bound)
{
    const bool met = bound == TargetBound::atMost ? value <= target : value >= target;
    state.counters[figure] = value;
    state.counters["within_target"] = met ? 1 : 0;
    if (!met && !isBriefRun()) {
        char label[160];
        std::snprintf(label, sizeof label, "target missed: %s %.3g, target %s %.3g", figure, value,
                      bound == TargetBound::atMost ? "at most" : "at least", target);
        state.SetLabel(label);
    }
    return met;
}
