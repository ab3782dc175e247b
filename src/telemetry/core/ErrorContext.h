#pragma once

#include "telemetry/core/ErrorLevel.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

// What a report carries besides the error: searchable labels, additional data and the severity. A plain value, copied
// into the tracker; the extra values must be safe to share between threads (texts, numbers, lists and maps of them).
struct ErrorContext final {
    ErrorContext(QMap<QString, QString> tags, QVariantMap extra, ErrorLevel level)
        : tags(std::move(tags)), extra(std::move(extra)), level(level)
    {
    }

    QMap<QString, QString> tags;
    QVariantMap extra;
    ErrorLevel level;
};
