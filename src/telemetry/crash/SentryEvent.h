#pragma once

#include "telemetry/crash/Breadcrumb.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The error of an event: its type name and its description.
struct SentryException final {
    QString type;
    QString value;
};

// A file sent along with an event.
struct SentryAttachment final {
    QByteArray data;
    QString filename;
    QString contentType;
};

// One report as the crash-report client sends it: the values the trackers and the log handler hand over, with the
// scope (user, tags, extras, contexts, breadcrumbs) already applied.
struct SentryEvent final {
    // 32 lower-case hexadecimal digits, without dashes.
    QString eventId;
    std::chrono::system_clock::time_point timestamp;
    ErrorLevel level = ErrorLevel::error;
    std::optional<QString> message;
    std::optional<SentryException> exception;
    std::optional<QString> logger;
    QString environment;
    QString release;
    std::optional<QString> userId;
    QMap<QString, QString> tags;
    QVariantMap extra;
    // Context name ("app", "device", "os") to its values.
    QMap<QString, QVariantMap> contexts;
    QList<Breadcrumb> breadcrumbs;
    QList<SentryAttachment> attachments;
};
