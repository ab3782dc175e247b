#pragma once

#include <QString>

#include <functional>

// The application's log: every line goes to the system journal (standard error without one) under a category and
// a level, and is mirrored into the rotating log files by one writer thread.

enum class LogCategory { General, JsonRpc, Certificates, UserInterface, Network, Usb, DeviceInfo, Bluetooth };

enum class LogLevel { Default, Info, Debug, Error, Fault };

// Logs a finished message without a location prefix.
void public_os_log(LogCategory category, LogLevel level, const QString& message);

// Logs a finished message behind the prefix "<file name>:<line> <function> - ".
void public_os_file_log(LogCategory category, LogLevel level, const char* file, int line, const char* function,
                        const QString& message);

// LD_LOG(Error, Network, QStringLiteral("got %1").arg(x)): the usual log call, with the caller's location.
#define LD_LOG(level, category, message)                                                                            \
    public_os_file_log(LogCategory::category, LogLevel::level, __FILE__, __LINE__, static_cast<const char*>(__func__), \
                       (message))

class Logger final {
public:
    Logger() = delete;

    // Called with every message on the logging thread, before it is queued for the file; for tests and for the
    // crash reporter's breadcrumbs. Returns a handle for removeObserver().
    using Observer = std::function<void(LogCategory, LogLevel, const QString& message)>;
    static int addObserver(Observer observer);
    static void removeObserver(int handle);

    static QString categoryName(LogCategory category);
    static QString levelName(LogLevel level);
};
