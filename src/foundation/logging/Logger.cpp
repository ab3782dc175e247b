#include "Logger.h"

#include <QFileInfo>
#include <QMutex>

#include <cstdio>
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

void dispatch(LogCategory category, LogLevel level, const QString& message)
{
    {
        QMutexLocker locker(&observerMutex());
        for (const auto& [handle, observer] : observers()) {
            observer(category, level, message);
        }
    }
    std::fprintf(stderr, "%s %s %s\n", qPrintable(Logger::categoryName(category)), qPrintable(Logger::levelName(level)),
                 qPrintable(message));
}

}  // namespace

void public_os_log(LogCategory category, LogLevel level, const QString& message)
{
    dispatch(category, level, message);
}

void public_os_file_log(LogCategory category, LogLevel level, const char* file, int line, const char* function,
                        const QString& message)
{
    const QString prefix = QStringLiteral("%1:%2 %3 - ")
                               .arg(QFileInfo(QString::fromUtf8(file)).fileName())
                               .arg(line)
                               .arg(QString::fromUtf8(function));
    dispatch(category, level, prefix + message);
}

int Logger::addObserver(Observer observer)
{
    static int next = 0;
    QMutexLocker locker(&observerMutex());
    observers().emplace(++next, std::move(observer));
    return next;
}

void Logger::removeObserver(int handle)
{
    QMutexLocker locker(&observerMutex());
    observers().erase(handle);
}

QString Logger::categoryName(LogCategory category)
{
    switch (category) {
    case LogCategory::General:
        return QStringLiteral("general");
    case LogCategory::JsonRpc:
        return QStringLiteral("jsonrpc");
    case LogCategory::Certificates:
        return QStringLiteral("certificates");
    case LogCategory::UserInterface:
        return QStringLiteral("userinterface");
    case LogCategory::Network:
        return QStringLiteral("network");
    case LogCategory::Usb:
        return QStringLiteral("usb");
    case LogCategory::DeviceInfo:
        return QStringLiteral("device-info");
    case LogCategory::Bluetooth:
        return QStringLiteral("bluetooth");
    }
    return QStringLiteral("general");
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
