#pragma once

#include "telemetry/core/ErrorContext.h"
#include "telemetry/core/ErrorLevel.h"
#include "telemetry/core/TrackedError.h"
#include "telemetry/core/TrackingAttachment.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

struct SentryConfiguration;

// Everything the crash-report tracker hands to the crash-report client goes through here. Only the start reports a
// failure (a DSN the client cannot use, so that the tracker does not claim to run); what the client does with a
// failed send stays inside the client.
class SentryTransportProtocol {
public:
    virtual ~SentryTransportProtocol() = default;

    // False when the client did not start.
    virtual bool start(const SentryConfiguration& configuration) = 0;
    virtual void capture(const TrackedError& error, const std::optional<ErrorContext>& context) = 0;
    virtual void setUser(const QString& id) = 0;
    virtual void clearUser() = 0;
    virtual void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) = 0;
    virtual void captureMessage(const QString& message, ErrorLevel level, const QList<TrackingAttachment>& attachments,
                                const std::optional<ErrorContext>& context) = 0;
    // Returns once queued reports are sent, or when the timeout has passed.
    virtual void flush(std::chrono::milliseconds timeout) = 0;
};
