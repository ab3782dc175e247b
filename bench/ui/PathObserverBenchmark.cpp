// How long a control takes to hear of a change of the light it follows: one change of a value at the end of a
// three-step property path, delivered to the handler (target: 5 µs at most), and the same to a control observing
// three paths; and the dearer case of a record replaced whole in the middle of the path, which re-attaches the
// rest of the path before delivering.

#include "platform/PathObserver.h"
#include "tests/platform/TestNode.h"
#include "ui/kit/Observations.h"

#include <benchmark/benchmark.h>

namespace {

void deliverLeafChange(benchmark::State& state)
{
    const auto root = makeChain({1, 2, 3});
    int delivered = 0;
    const PathObserver observer(root.get(), QStringLiteral("child.child.value"),
                                [&delivered](const QVariant& value) { delivered = value.toInt(); });
    TestNode* leaf = root->child()->child();
    int next = 0;
    for (auto _ : state) {
        leaf->setValue(++next);
    }
    if (delivered != next) {
        state.SkipWithError("a change was not delivered");
    }
}
BENCHMARK(deliverLeafChange);

// Counts the calls of the paths it observes.
struct Counter {
    void changed() { ++calls; }
    int calls = 0;
};

void deliverThroughObservations(benchmark::State& state)
{
    const auto root = makeChain({1, 2, 3});
    Counter counter;
    Observations observations;
    observations.observe(root.get(),
                         {PropertyPath("child.child.value"), PropertyPath("child.value"), PropertyPath("value")},
                         &counter, &Counter::changed);
    TestNode* leaf = root->child()->child();
    int next = 0;
    for (auto _ : state) {
        leaf->setValue(++next);
    }
    benchmark::DoNotOptimize(counter.calls);
}
BENCHMARK(deliverThroughObservations);

void deliverRecordReplacement(benchmark::State& state)
{
    const auto root = makeChain({1, 2, 3});
    int delivered = 0;
    const PathObserver observer(root.get(), QStringLiteral("child.child.value"),
                                [&delivered](const QVariant& value) { delivered = value.toInt(); });
    TestNode* middle = root->child();
    int next = 0;
    for (auto _ : state) {
        // The replaced record is deleted outside the timed part: only the re-attachment and delivery count.
        std::unique_ptr<TestNode> replaced = middle->swapChild(std::make_unique<TestNode>(++next));
        state.PauseTiming();
        replaced.reset();
        state.ResumeTiming();
    }
    if (delivered != next) {
        state.SkipWithError("a replacement was not delivered");
    }
}
BENCHMARK(deliverRecordReplacement);

} // namespace
