// A library the crash child loads after the crash handler was installed, and faults in.
#include <cstdint>

extern "C" [[gnu::visibility("default"), gnu::noinline]] void lumidock_crashchild_fault()
{
    volatile std::uintptr_t nowhere = 8;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}
