#include "telemetry/core/TelemetryLogger.h"

#include "foundation/logging/Logger.h"

#include <QStringBuilder>

namespace {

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

} // namespace

TelemetryLogger::TelemetryLogger(const char* typeName)
    : m_label(QStringLiteral("com.velbrin.telemetry.") + QLatin1String(typeName))
{
}

void TelemetryLogger::log(Level level, const QString& message) const
{
    public_os_log(LogCategory::Telemetry, logLevel(level), m_label % u": " % message);
}
