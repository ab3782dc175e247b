#pragma once

#include <QString>

#include <optional>

// The severity of an error report or breadcrumb; the raw value is the lower-case word.
enum class ErrorLevel { debug, info, warning, error, fatal };

QString rawValue(ErrorLevel level);

// Exact, case-sensitive match of one of the five words.
std::optional<ErrorLevel> errorLevelFromRawValue(const QString& text);
