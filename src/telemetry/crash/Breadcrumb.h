#pragma once

#include "telemetry/core/ErrorLevel.h"

#include <QMap>
#include <QString>

#include <chrono>

// One step of what happened before a report, as the crash-report client keeps it and sends it with later reports.
struct Breadcrumb final {
    QString message;
    QString category;
    ErrorLevel level = ErrorLevel::info;
    std::chrono::system_clock::time_point timestamp;
    // Empty when the step carries no data; an empty map is not sent.
    QMap<QString, QString> data;

    bool operator==(const Breadcrumb& other) const = default;
};
