#pragma once

#include <QByteArray>
#include <QString>

enum class LogCategory;
enum class LogLevel;

// The system journal, or standard error where there is none (no journald socket, as in containers and on build
// machines). Each message becomes one entry with MESSAGE, PRIORITY and the fields SUBSYSTEM and CATEGORY, so that
// `journalctl CATEGORY=network` shows one category. Safe to call from any thread.
class JournalSink final {
public:
    JournalSink() = delete;

    // The SUBSYSTEM of every later entry; "-" until set.
    static void setSubsystem(const QString& subsystem);
    static void send(LogCategory category, LogLevel level, const QByteArray& message);
    // "[category] level: message" on standard error, with one write() and no lock: also usable in a forked child.
    static void writeStandardError(LogCategory category, LogLevel level, const QByteArray& message);

    static const char* categoryText(LogCategory category);
};
