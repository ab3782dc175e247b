#pragma once

#include "telemetry/core/ErrorContext.h"
#include "telemetry/core/ErrorLevel.h"
#include "telemetry/core/TrackedError.h"
#include "telemetry/core/TrackingAttachment.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What the application asks of error reporting. An implementation may be called from any thread and serialises its
// own operations; none of them fails towards the caller.
class ErrorTracking {
public:
    virtual ~ErrorTracking() = default;

    // True while the tracker can report.
    virtual bool isRunning() const = 0;
    // Reports an error without context, exactly as track(error, std::nullopt) does. An implementation that overrides
    // the other form brings this one back into its scope with `using ErrorTracking::track;`.
    void track(const TrackedError& error) { track(error, std::nullopt); }
    virtual void track(const TrackedError& error, const std::optional<ErrorContext>& context) = 0;
    // The user to whom later reports belong.
    virtual void setUser(const QString& id) = 0;
    virtual void clearUser() = 0;
    // A breadcrumb that later reports carry.
    virtual void addBreadcrumb(const QString& message, const QString& category, ErrorLevel level) = 0;
    // Reports a message with attachments; a tracker that sends no messages keeps this default, which does nothing.
    virtual void captureMessage(const QString& message, ErrorLevel level, const QList<TrackingAttachment>& attachments,
                                const std::optional<ErrorContext>& context)
    {
        Q_UNUSED(message);
        Q_UNUSED(level);
        Q_UNUSED(attachments);
        Q_UNUSED(context);
    }
    // Waits at most the timeout until pending reports are handed over; a tracker that holds nothing back keeps this
    // default, which returns at once.
    virtual void flush(std::chrono::milliseconds timeout) { Q_UNUSED(timeout); }
};
