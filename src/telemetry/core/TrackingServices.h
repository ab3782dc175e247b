#pragma once

#include "telemetry/core/QueueingErrorTracker.h"

#include <QMutex>

#include <memory>

class AnalyticsTracking;
class ErrorTracking;
class IdentityProviding;

// Hands any caller the analytics tracker, the error tracker and the identity once the application has configured
// them. Errors may be reported before that: until then errorTracking() is a queueing tracker that keeps the last
// QueueingErrorTracker::maxPendingErrors errors and replays them to the configured tracker. Callable from any thread;
// each read and each update is atomic with respect to the others.
class TrackingServices final {
public:
    TrackingServices() = default;
    Q_DISABLE_COPY_MOVE(TrackingServices)

    // Replaces all three services and hands the queued errors to the new error tracker before returning.
    void configure(std::shared_ptr<AnalyticsTracking> analytics, std::shared_ptr<ErrorTracking> errorTracking,
                   std::shared_ptr<IdentityProviding> identity);
    // Forgets the services; errors queue again.
    void reset();

    bool isConfigured() const;
    // Reading one of these two before configure() is a mistake in the caller's code and ends the program.
    std::shared_ptr<AnalyticsTracking> analytics() const;
    std::shared_ptr<IdentityProviding> identity() const;
    // The configured tracker, else the queueing one. Never fails.
    std::shared_ptr<ErrorTracking> errorTracking() const;

private:
    mutable QMutex m_lock;
    std::shared_ptr<AnalyticsTracking> m_analytics;
    std::shared_ptr<ErrorTracking> m_errorTracking;
    std::shared_ptr<IdentityProviding> m_identity;
    bool m_isConfigured = false;
    // Shared so that a caller holding it as errorTracking() keeps it alive.
    const std::shared_ptr<QueueingErrorTracker> m_pendingErrorTracker = std::make_shared<QueueingErrorTracker>();
    // Orders the hand-overs of configure() and reset() calls made in quick succession.
    QMutex m_handOver;
};
