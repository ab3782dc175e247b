#pragma once

#include <QString>

#include <chrono>
#include <optional>

// Catches the signals that end the process on a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and writes one crash
// record into a private folder before the process ends; the next start sends it (CrashRecord). The record keeps the
// release that crashed and the user of that run, so a later version sends it as what it was.
//
// The handler runs on the faulting thread's alternate signal stack (ThreadSignalStack: install() gives the main
// thread one, every other thread of the program prepares its own), so a stack overflow is caught too, and uses
// async-signal-safe calls only: open, write, rename and close, libunwind's local unwinding from the signal's context,
// and the module list with build ids, release and user that were prepared beforehand. Only the first faulting thread
// writes; another that faults meanwhile waits until the record is whole (at most otherWriterWait), while a second
// signal of the writing thread itself waits for nothing. The handler then restores the action that was there before
// (the default, or a sanitizer's, which may abort in turn) and raises the signal again, so the process ends as it
// would have without it. One process-wide installation; install and uninstall on the main thread.
class CrashHandler final {
public:
    // The longest a faulting thread waits for another thread's record before it ends the process all the same.
    static constexpr std::chrono::seconds otherWriterWait{10};

    CrashHandler() = delete;

    // Makes the folder (0700) and installs the handlers; false, with the reason logged, when the folder cannot be
    // made. Installing again refreshes the module list, the folder and the release.
    static bool install(const QString& folder, const QString& release);
    // The user of this run, for the records written from now on; none leaves the record without one. Any thread.
    static void setUser(const std::optional<QString>& id);
    // Lists the loaded modules again when a library was loaded or unloaded since the last listing, so that frames in
    // a plugin loaded late can be placed. Never from a signal handler; any other thread, at any time.
    static void refreshModules();
    // Puts the actions from before install() back.
    static void uninstall();
    static bool isInstalled();
};
