#pragma once

#include "bench/support/BriefRun.h"

#include <QString>

#include <chrono>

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
};
