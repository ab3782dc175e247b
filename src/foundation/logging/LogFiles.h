#pragma once

#include <QString>

#include <functional>
#include <optional>

// Where the log files live and how they move: BASE0.log (current) to BASE9.log (oldest) in $XDG_STATE_HOME/BASE
// (default ~/.local/state/BASE), BASE being the application name without blanks. Failures are handed to the given
// reporter, never logged through the logger itself: the files are what failed.
class LogFiles final {
public:
    LogFiles() = delete;

    using FailureReporter = std::function<void(const QString& message)>;

    static constexpr int fileCount = 10;

    static QString baseName();
    static QString fileName(int index);

    // The log folder, created (0700) when needed; nothing when there is no base folder or it cannot be created.
    static std::optional<QString> directory(const FailureReporter& report);

    // Removes BASE9.log and moves every BASEn.log to BASEn+1.log, from 8 down to 0. A move never replaces a file:
    // when a name is still taken, that move fails, is reported and rotation goes on with the next file.
    static void rotate(const FailureReporter& report);

    // Opens BASE0.log for appending, creating it when needed; -1 when it cannot be opened.
    static int openCurrent(const QString& directory);
};
