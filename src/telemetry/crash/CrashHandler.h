#pragma once

#include <QString>

// Catches the signals that end the process on a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and writes one crash
// record into a private folder before the process ends; the next start sends it (CrashRecord).
//
// The handler runs on an alternate signal stack, so a stack overflow is caught too, and uses async-signal-safe calls
// only: open, write, rename and close, libunwind's local unwinding from the signal's context, and a list of the loaded
// modules with their build ids that install() prepared beforehand. It then restores the action that was there before
// (the default, or a sanitizer's) and raises the signal again, so the process ends as it would have without it. One
// process-wide installation; install and uninstall on the main thread.
class CrashHandler final {
public:
    CrashHandler() = delete;

    // Makes the folder (0700) and installs the handlers; false, with the reason logged, when the folder cannot be
    // made. Installing again refreshes the module list and the folder.
    static bool install(const QString& folder);
    // Puts the actions from before install() back.
    static void uninstall();
    static bool isInstalled();
};
