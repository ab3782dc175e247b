#pragma once

#include <cstddef>

class QThread;

// An alternate signal stack for the calling thread, so that a handler of a fault signal (the crash handler) still
// runs when the thread has overflowed its own stack. The kernel keeps one such stack per thread: every thread the
// program starts prepares its own, first thing, and gives it back when it ends. Without one, a fault is still
// handled on the thread's own stack, except an overflow.
class ThreadSignalStack final {
public:
    // Room for unwinding the faulting stack and the handler's fixed buffers; untouched pages cost no memory.
    static constexpr std::size_t size = 256 * 1024;

    ThreadSignalStack() = delete;

    // Maps and installs a stack for the calling thread unless it has one; it is unmapped when the thread ends. False
    // when the stack cannot be mapped (the thread then goes on without one).
    static bool prepareThisThread();
    // Whether the calling thread has an alternate signal stack installed.
    static bool isPrepared();
    // Makes the thread prepare its stack first thing when it starts (before its event loop or its run()).
    static void prepareWhenStarted(QThread& thread);
};
