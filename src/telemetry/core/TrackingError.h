#pragma once

#include "telemetry/core/TrackedError.h"

#include <QString>

#include <optional>

// The error the telemetry modules report to their callers (the event store, the transports). Three cases wrap the
// error that caused them and name it in their description.
class TrackingError final {
public:
    enum class Case {
        serializationFailed,
        persistenceFailed,
        transportFailed,
        invalidConfiguration,
        notInitialized,
        cancelled
    };

    static TrackingError serializationFailed(TrackedError underlying);
    static TrackingError persistenceFailed(TrackedError underlying);
    static TrackingError transportFailed(TrackedError underlying);
    static TrackingError invalidConfiguration(QString text);
    static TrackingError notInitialized();
    static TrackingError cancelled();

    Case errorCase() const { return m_case; }
    // The wrapped error of the first three cases.
    const std::optional<TrackedError>& underlying() const { return m_underlying; }
    QString errorDescription() const;

private:
    TrackingError(Case errorCase, std::optional<TrackedError> underlying, QString text);

    Case m_case;
    std::optional<TrackedError> m_underlying;
    QString m_text;
};
