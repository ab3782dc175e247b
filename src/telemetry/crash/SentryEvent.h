#pragma once

#include "telemetry/crash/Breadcrumb.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The error of an event: its type name and its description; for a crash or a hang also how it was caught and where.
struct SentryException final {
    SentryException() = default;
    SentryException(QString type, QString value) : type(std::move(type)), value(std::move(value)) {}

    QString type;
    QString value;
    // How it was caught ("signalhandler", "AppHang"); nothing for an error handed over by the application.
    std::optional<QString> mechanism;
    bool handled = true;
    // The signal that ended the process.
    std::optional<int> signal;
    // Instruction addresses, the innermost (the crashing) frame first.
    QList<quint64> frames;
};

// A module loaded into the process when it crashed, so that the service can symbolicate the frames.
struct SentryDebugImage final {
    QString codeFile;
    quint64 imageAddress = 0;
    quint64 imageSize = 0;
    // The ELF build id in lower-case hexadecimal; empty when the module has none.
    QString codeId;

    bool operator==(const SentryDebugImage& other) const = default;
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
    QList<SentryDebugImage> debugImages;
    // False for the report of a crash of an earlier run: the client's breadcrumbs tell what this run did.
    bool takesScopeBreadcrumbs = true;
};
