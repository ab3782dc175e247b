#include "foundation/logging/Logger.h"

#include "foundation/logging/JournalSink.h"
#include "foundation/logging/LogFiles.h"
#include "foundation/logging/LogWriter.h"

#include <QMutex>
#include <QStringBuilder>

#include <atomic>
#include <cstring>
#include <map>

namespace {

QMutex& observerMutex()
{
    static QMutex mutex;
    return mutex;
}

std::map<int, Logger::Observer>& observers()
{
    static std::map<int, Logger::Observer> table;
    return table;
}

// Lets a log call skip the observer lock in the program, which has no observers.
std::atomic<int> observerCount{0};

void notifyObservers(LogCategory category, LogLevel level, const QString& message)
{
    if (observerCount.load(std::memory_order_acquire) == 0) {
        return;
    }
    QMutexLocker locker(&observerMutex());
    for (const auto& [handle, observer] : observers()) {
        observer(category, level, message);
    }
}

// The logger's own failures (no folder, a failed rotation) go to the journal only, at error level in "general",
// without a location prefix: the file is what failed.
void reportOwnFailure(const QString& message)
{
    notifyObservers(LogCategory::General, LogLevel::Error, message);
    JournalSink::send(LogCategory::General, LogLevel::Error, message.toUtf8());
}

// Created at the first line and never destroyed, so that lines logged while the process ends still find it.
LogWriter& writer()
{
    static LogWriter* const instance = new LogWriter(reportOwnFailure);
    return *instance;
}

void dispatch(LogCategory category, LogLevel level, const QString& message)
{
    const auto now = std::chrono::system_clock::now();
    notifyObservers(category, level, message);
    writer().write(now, category, level, message);
}

} // namespace

void public_os_log(LogCategory category, LogLevel level, const QString& message)
{
    dispatch(category, level, message);
}

void public_os_file_log(LogCategory category, LogLevel level, const char* file, int line, const char* function,
                        const QString& message)
{
    const char* slash = std::strrchr(file, '/');
    const char* fileName = slash != nullptr ? slash + 1 : file;
    // One allocation for the whole text: this runs on the caller's thread for almost every line.
    const QString text = QString::fromUtf8(fileName) % QLatin1Char(':') % QString::number(line) % QLatin1Char(' ') %
                         QLatin1String(function) % QLatin1String(" - ") % message;
    dispatch(category, level, text);
}

void rotate_logs()
{
    LogFiles::rotate(reportOwnFailure);
    writer().releaseFile();
}

void hold_log_file()
{
    writer().holdFile();
}

void close_log_file()
{
    writer().closeFile();
}

int Logger::addObserver(Observer observer)
{
    static int next = 0;
    QMutexLocker locker(&observerMutex());
    observers().emplace(++next, std::move(observer));
    observerCount.store(static_cast<int>(observers().size()), std::memory_order_release);
    return next;
}

void Logger::removeObserver(int handle)
{
    QMutexLocker locker(&observerMutex());
    observers().erase(handle);
    observerCount.store(static_cast<int>(observers().size()), std::memory_order_release);
}

QString Logger::categoryName(LogCategory category)
{
    return QString::fromLatin1(JournalSink::categoryText(category));
}

QString Logger::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Error:
        return QStringLiteral("error");
    case LogLevel::Info:
        return QStringLiteral("info");
    case LogLevel::Debug:
        return QStringLiteral("debug");
    case LogLevel::Fault:
        return QStringLiteral("fault");
    case LogLevel::Default:
        break;
    }
    return QStringLiteral("default");
}

void Logger::setSubsystem(const QString& name)
{
    JournalSink::setSubsystem(name);
}

bool Logger::flush(std::chrono::milliseconds timeout)
{
    return writer().flush(timeout);
}
