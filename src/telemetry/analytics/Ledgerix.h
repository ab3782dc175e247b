#pragma once

#include "telemetry/analytics/LedgerixConfiguration.h"
#include "telemetry/analytics/TelemetryWorker.h"
#include "telemetry/core/AnalyticsTracking.h"
#include "telemetry/core/TelemetryLogger.h"

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <memory>

class BatchSender;
class ContextProvider;
class CountryLookup;
class IdentityProviding;
class QObject;
class SessionManager;
class SuperPropertiesManager;
class TelemetryStore;

// The analytics client. Events are held (at most pendingBound, the oldest dropped first) until the application marks
// the client ready; from then on each is enriched with the context, the super properties and the identity, stored and
// delivered by the batch sender. Each event is stored as soon as the worker takes it, also while a delivery waits for
// the network (at most waitingBound wait for the worker). A session runs from markReady() to stop(), which ends it
// ("$session_end") and removes its state, so each session is reported once.
//
// Created → started (start) → ready (markReady) → stopped (stop; ready stays). Every operation is handed to the
// client's telemetry worker thread and returns at once, so callers on the main thread never wait for the disk or the
// network; they run there one at a time in the order they were made. stop() tells its caller when it is done.
// Stopping never waits on the network for more than shutdownBudget of the clock; what could not be sent by then stays
// in the store and goes out after the next start. switchOff() is the user's opt-out: nothing more is sent, and the
// events waiting in the store are dropped, also those an earlier run left. Destroying a started client stops it
// without waiting on the network.
class Ledgerix final : public AnalyticsTracking {
public:
    static constexpr std::size_t pendingBound = 100;
    static constexpr qint64 storeBound = 1000;
    static constexpr std::chrono::seconds shutdownBudget{2};
    // Events tracked but not yet taken by the worker; beyond it the newest are dropped (logged once a time).
    static constexpr std::size_t waitingBound = 1000;

    // The clock times the heartbeat, the periodic delivery, the back-off and the network; it outlives the client.
    Ledgerix(Clock& clock, PropertyValue::Date appLaunchTime);
    // As above, with a clock of the client's own.
    Ledgerix(std::unique_ptr<Clock> clock, PropertyValue::Date appLaunchTime);
    ~Ledgerix() override;
    Ledgerix(const Ledgerix&) = delete;
    Ledgerix& operator=(const Ledgerix&) = delete;

    // From the GUI thread (the screens are read there, and the country lookup runs in its event loop); a second start
    // only logs a warning.
    void start(const LedgerixConfiguration& configuration, std::shared_ptr<IdentityProviding> identity);
    // Drains the held events, ends the session, delivers what it can, stops the sender and makes the store durable;
    // then `done` runs on the context's thread (not when the context is gone by then).
    void stop(QObject* context, std::function<void()> done) override;
    // The user's opt-out: stops like stop() but sends nothing more and drops what waits for sending.
    void switchOff(QObject* context, std::function<void()> done) override;

    Clock& clock() const { return m_clock; }

    bool isRunning() const override { return m_isStarted; }
    void trackAsync(std::shared_ptr<const Trackable> event) override;
    void registerSuperProperties(const PropertyMap& properties) override;
    void unregisterSuperProperty(const QString& key) override;
    void clearSuperProperties() override;
    void incrementSessionAttribute(const QString& key, qint64 amount) override;
    void setSessionAttribute(const QString& key, const PropertyValue& value) override;
    void flush() override;
    void markReady() override;
    void identify(const QString& userId, const QString& anonId) override;

private:
    void startOnWorker(const LedgerixConfiguration& configuration, std::shared_ptr<IdentityProviding> identity,
                       std::shared_ptr<ContextProvider> contextProvider, bool awaitsCountry);
    void trackOnWorker(std::shared_ptr<const Trackable> event);
    void markReadyOnWorker();
    void startSessionAndProcessHeld();
    void countryLookupFinished();
    void drainPendingEventsForShutdown();
    void processEvent(const Trackable& event);
    // `stopped` runs on the worker once the last delivery has ended and the store is durable.
    void stopOnWorker(bool switchedOff, std::function<void()> stopped);
    void identifyOnWorker(const QString& userId, const QString& anonId);
    void finishStop(QObject* context, std::function<void()> done, bool switchedOff);
    // True while a send must end now: switched off, or stopping and the budget is spent.
    bool shouldGiveUp() const;

    const TelemetryLogger m_logger{"Ledgerix"};
    const std::unique_ptr<Clock> m_ownedClock;
    Clock& m_clock;
    const PropertyValue::Date m_appLaunchTime;
    std::atomic<bool> m_isStarted{false};
    std::atomic<bool> m_switchedOff{false};
    std::atomic<std::size_t> m_eventsWaiting{0};
    std::atomic<bool> m_droppingLogged{false};
    // The clock's time at which sends give up while stopping, as its count; max() when not stopping.
    std::atomic<Clock::TimePoint::rep> m_giveUpAt{std::numeric_limits<Clock::TimePoint::rep>::max()};

    // Touched on the thread that started the client only.
    std::unique_ptr<CountryLookup> m_countryLookup;

    // Touched on the worker only.
    std::optional<LedgerixConfiguration> m_configuration;
    std::shared_ptr<IdentityProviding> m_identity;
    std::shared_ptr<ContextProvider> m_contextProvider;
    std::unique_ptr<SuperPropertiesManager> m_superPropertiesManager;
    std::unique_ptr<TelemetryStore> m_telemetryStore;
    std::unique_ptr<BatchSender> m_batchSender;
    std::unique_ptr<SessionManager> m_sessionManager;
    bool m_isStartedOnWorker = false;
    bool m_isReady = false;
    bool m_awaitsCountry = false;
    bool m_sessionWaitsForCountry = false;
    std::deque<std::shared_ptr<const Trackable>> m_pendingEvents;

    // Last: it ends (joined) before anything it works on goes.
    std::unique_ptr<TelemetryWorker> m_worker;
};
