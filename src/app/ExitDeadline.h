#pragma once

#include <chrono>

// The last bound of the program's end. Once the event loop has been asked to end, what follows (stopping the
// services, flushing the log, taking down the lights' threads) must not keep the process alive: a desktop session
// would kill it anyway, and a caller waiting for its end would wait without limit. Armed, a thread of its own ends the
// process with exit status 1 and a line on standard error if it is still there when the bound has passed.
class ExitDeadline final {
public:
    ExitDeadline() = delete;

    // Once; later calls change nothing.
    static void arm(std::chrono::milliseconds bound);
};
