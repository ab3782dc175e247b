#pragma once

#include "telemetry/crash/SentryEvent.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a record that the crash handler wrote: the signal, the faulting address, the time, the release that crashed and
// the user of that run (when known), the stack frames (the crashing one first) and the loaded modules, between a
// version line and an end line. A module is reported by its file name and build id, never its folder. The record comes
// from a file that anyone with the user's rights could have changed: it is read with bounds, and anything malformed is
// refused.
class CrashRecord final {
public:
    static constexpr qsizetype maximumRecordBytes = 1024 * 1024;
    static constexpr int maximumFrames = 128;
    static constexpr int maximumModules = 4096;

    CrashRecord() = delete;

    // The fatal event that reports the crash, or nothing with the reason.
    static std::optional<SentryEvent> toEvent(const QByteArray& record, QString* error);
    // "SIGSEGV" for 11; "signal 42" for a number without a name.
    static QString signalName(int signal);
};
