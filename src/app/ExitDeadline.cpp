/*
 * Ends the process from a detached thread after a fixed wait, choosing the exit status by what
 * completeWith() has stored in a shared atomic by then.
 */
#include "app/ExitDeadline.h"

#include "platform/ThreadSignalStack.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Marks that no status was stored, so completeWith(-1) would still count as an unfinished end.
constexpr int incomplete = -1;

std::atomic<int>& completedStatus()
{
    static std::atomic<int> status{incomplete};
    return status;
}

} // namespace

void ExitDeadline::arm(std::chrono::milliseconds bound)
{
    static std::atomic<bool> armed{false};
    // The exchange lets just one caller through, even from several threads, so the first bound
    // holds.
    if (armed.exchange(true)) {
        return;
    }
    std::thread([bound] {
        ThreadSignalStack::prepareThisThread();
        std::this_thread::sleep_for(bound);
        // Nothing of the ending program can be trusted to finish: no handlers, no destructors.
        if (const int status = completedStatus().load(); status != incomplete) {
            std::fprintf(stderr, "the program had ended its work but not its teardown within %lld ms; ending it now\n",
                         static_cast<long long>(bound.count()));
            std::_Exit(status);
        }
        std::fprintf(stderr, "the program did not end within %lld ms of being asked to; ending it now\n",
                     static_cast<long long>(bound.count()));
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

void ExitDeadline::completeWith(int status)
{
    completedStatus().store(status);
}
