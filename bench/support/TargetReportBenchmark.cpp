// The report of a missed target under repetitions: the first of three repetitions misses its target, the others meet
// it. The run goes on through every repetition and the aggregates, exits 0, and says which figure missed. A miss that
// ended the run as an error would take the whole binary down in the library's aggregation (the test that runs this
// once fails on that, and on "ERROR OCCURRED").

#include "bench/support/TargetReport.h"

#include <benchmark/benchmark.h>

namespace {

void MissesItsTargetInTheFirstRepetition(benchmark::State& state)
{
    static int repetition = 0;
    for (auto _ : state) {
        state.SetIterationTime(0.001);
    }
    const double figure = ++repetition == 1 ? 2.0 : 0.5;
    reportTarget(state, "figure", figure, 1.0, TargetBound::atMost);
}
BENCHMARK(MissesItsTargetInTheFirstRepetition)->Iterations(2)->Repetitions(3)->UseManualTime();

} // namespace
