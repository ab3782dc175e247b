/*
 * Creates the tracking errors and gives each its text. The case decides which other member is
 * filled: the three "failed" cases carry an underlying error, an invalid configuration carries a
 * text, and the other two carry neither. errorDescription relies on this pairing.
 */
#include "telemetry/core/TrackingError.h"

TrackingError::TrackingError(Case errorCase, std::optional<TrackedError> underlying, QString text)
    : m_case(errorCase), m_underlying(std::move(underlying)), m_text(std::move(text))
{
}

TrackingError TrackingError::serializationFailed(TrackedError underlying)
{
    return {Case::serializationFailed, std::move(underlying), {}};
}

TrackingError TrackingError::persistenceFailed(TrackedError underlying)
{
    return {Case::persistenceFailed, std::move(underlying), {}};
}

TrackingError TrackingError::transportFailed(TrackedError underlying)
{
    return {Case::transportFailed, std::move(underlying), {}};
}

// The text is the detail that errorDescription puts behind "Invalid configuration: ".
TrackingError TrackingError::invalidConfiguration(QString text)
{
    return {Case::invalidConfiguration, std::nullopt, std::move(text)};
}

TrackingError TrackingError::notInitialized()
{
    return {Case::notInitialized, std::nullopt, {}};
}

TrackingError TrackingError::cancelled()
{
    return {Case::cancelled, std::nullopt, {}};
}

QString TrackingError::errorDescription() const
{
    switch (m_case) {
    case Case::serializationFailed:
        // Reads m_underlying without a check, which holds because the factories of the three
        // "failed" cases require an underlying error. A new case that does the same needs one too.
        return QStringLiteral("Failed to serialize event data: ") + m_underlying->localizedDescription;
    case Case::persistenceFailed:
        return QStringLiteral("Failed to persist event data: ") + m_underlying->localizedDescription;
    case Case::transportFailed:
        return QStringLiteral("Failed to send event data: ") + m_underlying->localizedDescription;
    case Case::invalidConfiguration:
        return QStringLiteral("Invalid configuration: ") + m_text;
    case Case::notInitialized:
        return QStringLiteral("Tracking system has not been initialized. Call start() first.");
    case Case::cancelled:
        return QStringLiteral("Operation was cancelled.");
    }
    // Reached only when m_case matches no case above.
    return {};
}
