#pragma once

#include "telemetry/core/ErrorLevel.h"

#include <QString>

// A breadcrumb as the recording trackers keep it: what they were handed, nothing added.
struct RecordedBreadcrumb final {
    QString message;
    QString category;
    ErrorLevel level = ErrorLevel::info;

    bool operator==(const RecordedBreadcrumb& other) const = default;
};
