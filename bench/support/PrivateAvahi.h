#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// Benchmarks that announce lights need the private avahi-daemon that the namespace wrapper starts; run elsewhere,
// they end with the reason instead of a figure.
inline bool inPrivateAvahi(benchmark::State& state)
{
    if (qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
        return true;
    }
    state.SkipWithError("needs a private avahi-daemon: run as root through tests/support/netns/with-private-avahi.sh");
    return false;
}
