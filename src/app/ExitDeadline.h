#pragma once

#include <chrono>

// The last bound of the program's end. Once the event loop has been asked to end, what follows (stopping the
// services, flushing the log, taking down the lights' threads) must not keep the process alive: a desktop session
// would kill it anyway, and a caller waiting for its end would wait without limit. Armed, a thread of its own ends the
// process with a line on standard error if it is still there when the bound has passed: with exit status 1, or with
// the program's own status once its end is complete (below).
class ExitDeadline final {
public:
    ExitDeadline() = delete;

    // Once; later calls change nothing.
    static void arm(std::chrono::milliseconds bound);

    // The program's own end is complete: its windows and lights are gone and its settings written. What is left is
    // Qt's teardown, which waits for every name lookup still under way, and a light that has just left the network
    // keeps the resolver busy for its whole timeout (five seconds for a ".local" name). Nothing is lost by cutting
    // that short, so should the bound pass from now on, the process ends with `status` and says why.
    static void completeWith(int status);
};
