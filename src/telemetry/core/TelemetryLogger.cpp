/*
 * Writes each record to the application log and then passes it to the registered handlers. The
 * handlers sit in one process-wide set shared by all loggers; adding or removing one builds a new
 * map and swaps it in under the mutex. A record holds the map it started with, so later changes do
 * not disturb its loop.
 */
#include "telemetry/core/TelemetryLogger.h"

#include "foundation/logging/Logger.h"

#include <QStringBuilder>

#include <map>
#include <memory>
#include <mutex>

namespace {

// Trace and debug become one level in the application log; handlers still receive the original
// level.
LogLevel logLevel(TelemetryLogger::Level level)
{
    switch (level) {
    case TelemetryLogger::Level::trace:
    case TelemetryLogger::Level::debug:
        return LogLevel::Debug;
    case TelemetryLogger::Level::info:
        return LogLevel::Info;
    case TelemetryLogger::Level::warning:
        return LogLevel::Default;
    case TelemetryLogger::Level::error:
        return LogLevel::Error;
    }
    return LogLevel::Default;
}

// The handlers, replaced whole on every change: a record takes the current set and calls it without the lock, so a
// handler may be added or removed while records are being logged.
struct Handlers {
    std::mutex mutex;
    std::shared_ptr<const std::map<int, TelemetryLogger::Handler>> current =
        std::make_shared<const std::map<int, TelemetryLogger::Handler>>();
    int nextToken = 1;
};

// Created on first use, so a logger or handler set up during static initialization finds it ready.
Handlers& handlers()
{
    static Handlers instance;
    return instance;
}

} // namespace

TelemetryLogger::TelemetryLogger(const char* typeName)
    : m_label(QStringLiteral("com.velbrin.telemetry.") + QLatin1String(typeName))
{
}

void TelemetryLogger::log(Level level, const QString& message) const
{
    public_os_log(LogCategory::Telemetry, logLevel(level), m_label % u": " % message);
    std::shared_ptr<const std::map<int, Handler>> current;
    {
        Handlers& all = handlers();
        const std::lock_guard lock(all.mutex);
        current = all.current;
    }
    // Runs in token order, which is the order of adding. A handler removed after the copy was
    // taken can still get this record.
    for (const auto& [token, handler] : *current) {
        handler(m_label, level, message);
    }
}

int TelemetryLogger::addHandler(Handler handler)
{
    Handlers& all = handlers();
    const std::lock_guard lock(all.mutex);
    auto changed = std::make_shared<std::map<int, Handler>>(*all.current);
    // Tokens count up from 1 and are not given out again after a removal, so an old token cannot
    // remove a newer handler.
    const int token = all.nextToken++;
    changed->emplace(token, std::move(handler));
    all.current = std::move(changed);
    return token;
}

void TelemetryLogger::removeHandler(int token)
{
    Handlers& all = handlers();
    const std::lock_guard lock(all.mutex);
    auto changed = std::make_shared<std::map<int, Handler>>(*all.current);
    // An unknown or already removed token erases nothing.
    changed->erase(token);
    all.current = std::move(changed);
}
