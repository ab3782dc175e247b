/*
 * Converts error levels to their words and back through one constant table, so that both
 * directions rest on the same five pairs.
 */
#include "telemetry/core/ErrorLevel.h"

#include "foundation/requests/RawValueTable.h"

namespace {

constexpr RawValueTable<ErrorLevel, 5> levels({{
    {ErrorLevel::debug, "debug"},
    {ErrorLevel::info, "info"},
    {ErrorLevel::warning, "warning"},
    {ErrorLevel::error, "error"},
    {ErrorLevel::fatal, "fatal"},
}});

} // namespace

QString rawValue(ErrorLevel level)
{
    return levels.text(level);
}

std::optional<ErrorLevel> errorLevelFromRawValue(const QString& text)
{
    return levels.value(text);
}
