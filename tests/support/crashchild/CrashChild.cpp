// A program that installs the crash handler and then crashes as it is told, for the crash-report tests:
//     lumidock-crashchild <records folder> segv|abort
#include "telemetry/crash/CrashHandler.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    crash(argv[2]);
    return 0;
}
