/*
 * Sends log messages to journald and falls back to standard error when the journal cannot be used
 * or refuses an entry. The subsystem name is the state that callers can change; setting and
 * sending both lock its mutex, and sending releases it before any output.
 */
#include "foundation/logging/JournalSink.h"

#include "foundation/logging/Logger.h"

// The entry's code location would be this file; the message carries the caller's own where it matters.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

// Never destroyed: the writer thread may still send while the process ends.
struct Subsystem {
    std::mutex mutex;
    QByteArray name = QByteArrayLiteral("-");
};

Subsystem& subsystem()
{
    static Subsystem* const instance = new Subsystem;
    return *instance;
}

bool journalAvailable()
{
    // Tested once per process, so a journal that starts later is not picked up. One that goes away
    // later shows as a failed send, which takes the fallback in send().
    static const bool available = ::access("/run/systemd/journal/socket", W_OK) == 0;
    return available;
}

int priority(LogLevel level)
{
    // Syslog numbers fall as severity rises, from LOG_DEBUG at 7 to LOG_CRIT at 2.
    switch (level) {
    case LogLevel::Fault:
        return LOG_CRIT;
    case LogLevel::Error:
        return LOG_ERR;
    case LogLevel::Default:
        return LOG_NOTICE;
    case LogLevel::Info:
        return LOG_INFO;
    case LogLevel::Debug:
        return LOG_DEBUG;
    }
    return LOG_NOTICE;
}

} // namespace

void JournalSink::setSubsystem(const QString& subsystem)
{
    // The leading :: is needed because the parameter hides the function of the same name.
    Subsystem& shared = ::subsystem();
    const std::lock_guard lock(shared.mutex);
    shared.name = subsystem.toUtf8();
}

const char* JournalSink::categoryText(LogCategory category)
{
    switch (category) {
    case LogCategory::General:
        return "general";
    case LogCategory::JsonRpc:
        return "jsonrpc";
    case LogCategory::Certificates:
        return "certificates";
    case LogCategory::UserInterface:
        return "userinterface";
    case LogCategory::Network:
        return "network";
    case LogCategory::Usb:
        return "usb";
    case LogCategory::DeviceInfo:
        return "device-info";
    case LogCategory::Bluetooth:
        return "bluetooth";
    case LogCategory::Telemetry:
        return "telemetry";
    }
    return "general";
}

void JournalSink::send(LogCategory category, LogLevel level, const QByteArray& message)
{
    QByteArray subsystemName;
    {
        Subsystem& shared = subsystem();
        const std::lock_guard lock(shared.mutex);
        // Copied under the lock so that a slow journal call does not hold up other threads, and a
        // later setSubsystem() cannot change the text in use.
        subsystemName = shared.name;
    }
    const char* categoryName = categoryText(category);
    // The call returns a negative number on failure, and the nullptr marks the end of its variable
    // argument list.
    if (journalAvailable() &&
        sd_journal_send("MESSAGE=%s", message.constData(), "PRIORITY=%i", priority(level), "SUBSYSTEM=%s",
                        subsystemName.constData(), "CATEGORY=%s", categoryName, nullptr) >= 0) {
        return;
    }
    writeStandardError(category, level, message);
}

void JournalSink::writeStandardError(LogCategory category, LogLevel level, const QByteArray& message)
{
    // The line is put together first so that one write() normally carries it whole.
    const QByteArray line =
        '[' + QByteArray(categoryText(category)) + "] " + Logger::levelName(level).toLatin1() + ": " + message + '\n';
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        // A write may take only part: of 100 bytes with 60 taken, the loop goes on with the last
        // 40. An interrupted call is repeated, and another error drops the rest.
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        left -= written;
    }
}
