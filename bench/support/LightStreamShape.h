#pragma once

#include "bench/support/BriefRun.h"
#include "bench/support/TargetReport.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

// The stream of new lights that the stream benchmarks play (bench_light_stream without the DNS-SD daemon,
// bench_daemon_stream through it, bench_program_light_stream through it to the program): from one host, a new
// uniquely named light every arrivalInterval, each answering with a serial of its own and withdrawn `lifetime` later,
// for streamTime().
struct LightStreamShape final {
    static constexpr std::chrono::milliseconds arrivalInterval{20};
    static constexpr std::chrono::milliseconds lifetime{1000};
    // Past the browser's removal delay: the simulated light of a withdrawn service still answers while its light
    // waits to be removed, as a host does that only withdrew one of its services.
    static constexpr std::chrono::milliseconds lightKeptFor = lifetime + std::chrono::milliseconds(5000);

    static std::chrono::milliseconds streamTime()
    {
        return fullOrBrief(std::chrono::milliseconds(40000), std::chrono::milliseconds(2000));
    }
    static QString product() { return QStringLiteral("Halvo"); }

    // How many of the announced lights the program took up (`figure`, e.g. "offered_share"): the figures per light
    // stand for the stream when nine in ten were. A busy machine's daemon may drop more, which is a figure of the run
    // (reportTarget); none taken at all means the benchmark measured nothing.
    static void reportTakenShare(benchmark::State& state, const char* figure, int taken, int announced)
    {
        if (taken == 0) {
            state.SkipWithError("none of the stream's lights was taken up");
            return;
        }
        reportTarget(state, figure, static_cast<double>(taken) / std::max(announced, 1), 0.9, TargetBound::atLeast);
    }

    // What falls due in the stream (a withdrawal, the end of a light), by the stream's elapsed milliseconds, in order.
    using Schedule = std::deque<std::pair<qint64, QString>>;
    // Hands each light whose time has come by `now` to `take`, and drops it from the schedule.
    template <typename Take> static void takeDue(Schedule& schedule, qint64 now, Take take)
    {
        while (!schedule.empty() && schedule.front().first <= now) {
            take(schedule.front().second);
            schedule.pop_front();
        }
    }
};
