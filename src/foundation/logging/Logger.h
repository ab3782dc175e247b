#pragma once

#include <QString>

#include <chrono>
#include <functional>

// The application's log. Every message goes to the system journal (standard error where there is no journal) under
// a category and a level, and is mirrored as one line into the current of ten rotating log files in
// $XDG_STATE_HOME/<BASE>/ (BASE: the application name without blanks). A log call only formats the message and
// queues it: one writer thread sends it to the journal and appends it to the file, in the order of the calls, so no
// caller ever waits for the disk.

enum class LogCategory {
    General,
    JsonRpc,
    Certificates,
    UserInterface,
    Network,
    Usb,
    DeviceInfo,
    Bluetooth,
    Telemetry
};

enum class LogLevel { Default, Info, Debug, Error, Fault };

// Logs a finished message without a location prefix.
void public_os_log(LogCategory category, LogLevel level, const QString& message);

// Logs a finished message behind the prefix "<file name>:<line> <function> - ".
void public_os_file_log(LogCategory category, LogLevel level, const char* file, int line, const char* function,
                        const QString& message);

// LD_LOG(Error, Network, QStringLiteral("got %1").arg(x)): the usual log call, with the caller's location.
#define LD_LOG(level, category, message)                                                                               \
    public_os_file_log(LogCategory::category, LogLevel::level, __FILE__, __LINE__, static_cast<const char*>(__func__), \
                       (message))

// Shifts the log files by one (BASE8.log becomes BASE9.log, ..., BASE0.log becomes BASE1.log, the old BASE9.log is
// removed), so that this run starts a fresh BASE0.log. Runs on the calling thread; call it once at launch, before
// the first line is logged or while the file is held, then releases a held file.
void rotate_logs();

// Until the next rotate_logs(), lines reach the journal but not the log file: a program that must first learn
// whether another copy of it already writes these files logs meanwhile without touching them. The held lines follow
// the rotation into the fresh BASE0.log; a close_log_file() before it drops them (and later lines reach the file).
void hold_log_file();

// Closes the current log file after every line logged before this call has been written. A line logged later
// opens the file again and appends to it. Returns at once.
void close_log_file();

class Logger final {
public:
    Logger() = delete;

    // Called with every message on the logging thread, before it is queued for the file; for tests and for the
    // crash reporter's breadcrumbs. Returns a handle for removeObserver(). An observer must not log.
    using Observer = std::function<void(LogCategory, LogLevel, const QString& message)>;
    static int addObserver(Observer observer);
    static void removeObserver(int handle);

    static QString categoryName(LogCategory category);
    // The word written into the log file for a level.
    static QString levelName(LogLevel level);

    // The subsystem every journal entry carries (field SUBSYSTEM): the application's identifier; "-" until set.
    static void setSubsystem(const QString& subsystem);

    // Waits until every line logged before this call (and a close_log_file() before it) has been handled by the
    // writer thread, or until the timeout passes. Returns whether everything was handled. For orderly termination
    // and for tests.
    static bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(5));
};
