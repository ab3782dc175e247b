#include "app/ExitDeadline.h"

#include "platform/ThreadSignalStack.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

void ExitDeadline::arm(std::chrono::milliseconds bound)
{
    static std::atomic<bool> armed{false};
    if (armed.exchange(true)) {
        return;
    }
    std::thread([bound] {
        ThreadSignalStack::prepareThisThread();
        std::this_thread::sleep_for(bound);
        std::fprintf(stderr, "the program did not end within %lld ms of being asked to; ending it now\n",
                     static_cast<long long>(bound.count()));
        // Nothing of the ending program can be trusted to finish: no handlers, no destructors.
        std::_Exit(EXIT_FAILURE);
    }).detach();
}
