// A program that installs the crash handler and then crashes as it is told, for the crash-report tests and the
// crash handler's benchmark:
//     lumidock-crashchild <records folder> segv|abort|timed
// "timed" prints the wall-clock time in nanoseconds on standard output, then faults as "segv" does.
#include "telemetry/crash/CrashHandler.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Kept out of line so that the record's frames show the program's own functions.
[[gnu::noinline]] void crash(const char* how)
{
    if (std::strcmp(how, "abort") == 0) {
        std::abort();
    }
    // An address no program maps, read through a volatile so that the compiler can neither see nor remove the fault.
    volatile std::uintptr_t nowhere = 8;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        return 2;
    }
    if (!CrashHandler::install(QString::fromLocal8Bit(argv[1]))) {
        return 3;
    }
    if (std::strcmp(argv[2], "timed") == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    }
    crash(argv[2]);
    return 0;
}
