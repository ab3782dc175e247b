// A program that installs the crash handler and then crashes as it is told, for the crash-report tests and the
// crash handler's benchmark:
//     lumidock-crashchild <records folder> segv|abort|timed|thread|overflow|together|plugin|sanitized
// "timed" prints the wall-clock time in nanoseconds on standard output, then faults as "segv" does. "thread" faults
// on a thread of its own, "overflow" overflows the stack of a thread of its own, "together" faults on two threads at
// once, "plugin" faults inside a library loaded after the handler was installed, and "sanitized" faults as "segv"
// does under a handler from before the crash handler that aborts, as a sanitizer's does once it has reported. The
// records name the release "crashchild@2.0" and the user "crash-user".
#include "platform/ThreadSignalStack.h"
#include "telemetry/crash/CrashHandler.h"

#include <QString>

#include <dlfcn.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <latch>
#include <thread>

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

// Each call keeps a page of its own on the stack; the call through a volatile pointer cannot become a loop.
[[gnu::noinline]] int overflow(int depth);
int (*volatile recurse)(int) = &overflow;

int overflow(int depth)
{
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    return recurse(depth + 1) + page[0];
}

// As every thread of the program does first thing.
void onThreadOfItsOwn(void (*work)())
{
    std::thread([work] {
        ThreadSignalStack::prepareThisThread();
        work();
    }).join();
}

void faultInPlugin()
{
    void* plugin = ::dlopen(LUMIDOCK_CRASHCHILD_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::exit(4);
    }
    // What the program's periodic check does: the module list follows the libraries loaded since.
    CrashHandler::refreshModules();
    auto* fault = reinterpret_cast<void (*)()>(::dlsym(plugin, "lumidock_crashchild_fault"));
    if (fault == nullptr) {
        std::exit(5);
    }
    fault();
}

void faultTogether()
{
    std::latch ready(2);
    const auto fault = [&ready] {
        ThreadSignalStack::prepareThisThread();
        ready.arrive_and_wait();
        crash("segv");
    };
    std::thread first(fault);
    std::thread second(fault);
    first.join();
    second.join();
}

// A sanitizer's handler of the fault, which the crash handler hands the signal back to: it reports, then aborts.
void abortAsASanitizerDoes(int)
{
    std::abort();
}

void installSanitizerHandler()
{
    struct sigaction action {};
    action.sa_handler = &abortAsASanitizerDoes;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        return 2;
    }
    const char* how = argv[2];
    if (std::strcmp(how, "sanitized") == 0) {
        installSanitizerHandler();
    }
    if (!CrashHandler::install(QString::fromLocal8Bit(argv[1]), QStringLiteral("crashchild@2.0"))) {
        return 3;
    }
    CrashHandler::setUser(QStringLiteral("crash-user"));
    if (std::strcmp(how, "timed") == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    } else if (std::strcmp(how, "thread") == 0) {
        onThreadOfItsOwn([] { crash("segv"); });
    } else if (std::strcmp(how, "overflow") == 0) {
        onThreadOfItsOwn([] { std::exit(overflow(0)); });
    } else if (std::strcmp(how, "together") == 0) {
        faultTogether();
    } else if (std::strcmp(how, "plugin") == 0) {
        faultInPlugin();
    }
    crash(how);
    return 0;
}
