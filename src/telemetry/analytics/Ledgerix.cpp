/*
 * Runs the client's life cycle on one worker thread: the public calls post tasks, and the methods
 * named OnWorker do the work, so the managers, the store and the held events need no lock. start()
 * has the parts built there. An event goes from trackAsync() to trackOnWorker(), is held until the
 * client is ready, then is enriched in processEvent() and queued in the batch sender. Stopping
 * drains what is held, ends the session, flushes and closes the store. The start flag, the
 * switch-off flag, the give-up time and the count of waiting events are shared between threads.
 */
#include "telemetry/analytics/Ledgerix.h"

#include "telemetry/analytics/BatchSender.h"
#include "telemetry/analytics/ContextReply.h"
#include "telemetry/analytics/EnrichedEvent.h"
#include "telemetry/analytics/SessionManager.h"
#include "telemetry/analytics/SuperPropertiesManager.h"
#include "telemetry/analytics/TelemetryStore.h"
#include "telemetry/core/ContextProvider.h"
#include "telemetry/core/CountryLookup.h"
#include "telemetry/core/IdentityProviding.h"
#include "telemetry/core/Trackable.h"

#include <QDir>

namespace {

using Level = TelemetryLogger::Level;

// Event times come from the system clock; m_clock serves deadlines and timed tasks. The cast cuts
// the time to the resolution of PropertyValue::Date.
PropertyValue::Date wallNow()
{
    return std::chrono::time_point_cast<PropertyValue::Date::duration>(std::chrono::system_clock::now());
}

} // namespace

Ledgerix::Ledgerix(Clock& clock, PropertyValue::Date appLaunchTime)
    : m_clock(clock), m_appLaunchTime(appLaunchTime), m_worker(std::make_unique<TelemetryWorker>(clock))
{
}

// m_clock refers to the object that m_ownedClock holds, so m_ownedClock has to be declared, and
// thereby initialized, before m_clock.
Ledgerix::Ledgerix(std::unique_ptr<Clock> clock, PropertyValue::Date appLaunchTime)
    : m_ownedClock(std::move(clock)), m_clock(*m_ownedClock), m_appLaunchTime(appLaunchTime),
      m_worker(std::make_unique<TelemetryWorker>(m_clock))
{
}

Ledgerix::~Ledgerix()
{
    // Its answer would reach a worker that is gone.
    m_countryLookup.reset();
    // The process may be ending: store what is held and end the session, but wait on no peer.
    m_giveUpAt = m_clock.now().time_since_epoch().count();
    // With the give-up time already reached, the flush in this stop ends before it reads a batch,
    // so the whole stop completes within this task unless a delivery is under way.
    m_worker->post([this] { stopOnWorker(false, [] {}); });
    m_worker->shutDown();
    // A delivery under way gives up at once, but its end can no longer reach the worker, which would have finished the
    // stop: the store is made durable here, the worker being gone.
    m_batchSender.reset();
    // m_isStartedOnWorker is still true here when the stop could not finish on the worker; after a
    // finished stop the store has been closed already.
    if (m_telemetryStore && m_isStartedOnWorker) {
        m_telemetryStore->prepareForProcessExit();
    }
}

// Called on the worker between batches and on the delivery thread during a request, so it may read
// nothing that belongs to the worker alone.
bool Ledgerix::shouldGiveUp() const
{
    return m_switchedOff || m_clock.now().time_since_epoch().count() >= m_giveUpAt;
}

void Ledgerix::start(const LedgerixConfiguration& configuration, std::shared_ptr<IdentityProviding> identity)
{
    // The exchange lets one of several simultaneous callers through. The flag falls again at the
    // very end of a stop, so a start() made while a stop is still flushing is ignored as a
    // duplicate.
    if (m_isStarted.exchange(true)) {
        m_logger.log(Level::warning, QStringLiteral("Ledgerix already started, ignoring duplicate start call"));
        return;
    }
    if (!configuration.transport) {
        qFatal("Ledgerix started without a transport");
    }
    // Screens may only be asked for on the GUI thread, which is the caller's; the files are read on the worker.
    auto contextProvider = std::make_shared<ContextProvider>(
        configuration.package, configuration.applicationName,
        [facts = DeviceContext::SystemFacts::current()] { return DeviceContext::read(QStringLiteral("/"), facts); });
    const std::optional<QUrl> lookupUrl = ContextProvider::lookupUrl(configuration.countryLookupURL);
    if (lookupUrl) {
        m_countryLookup = std::make_unique<CountryLookup>(m_clock);
    }
    m_worker->post([this, configuration, identity = std::move(identity), contextProvider, awaits = bool(lookupUrl)] {
        startOnWorker(configuration, identity, contextProvider, awaits);
    });
    // Begun after startOnWorker() has been posted, so that countryLookupFinished() runs after it.
    // The other way round, a quick answer would clear m_awaitsCountry before startOnWorker() sets
    // it, and the session would wait for an answer that had already come.
    if (lookupUrl) {
        contextProvider->fetchCountryCode(*m_countryLookup, lookupUrl,
                                          [this] { m_worker->post([this] { countryLookupFinished(); }); });
    }
}

void Ledgerix::startOnWorker(const LedgerixConfiguration& configuration, std::shared_ptr<IdentityProviding> identity,
                             std::shared_ptr<ContextProvider> contextProvider, bool awaitsCountry)
{
    m_isStartedOnWorker = true;
    m_configuration = configuration;
    m_identity = std::move(identity);
    m_contextProvider = std::move(contextProvider);
    m_contextProvider->loadDeviceContext();
    m_awaitsCountry = awaitsCountry;

    const QString folder = TelemetryStore::storageDirectory(configuration.package, true);
    m_superPropertiesManager = std::make_unique<SuperPropertiesManager>(
        QDir(folder).filePath(QLatin1String(SuperPropertiesManager::fileName)));
    // A file that cannot be read leaves the properties empty, as on a first start.
    m_superPropertiesManager->load();
    // On a later start the previous sender still refers to the store replaced here. It does not
    // get to use it: its answers run on this same worker, and the next assignment destroys it
    // within this task.
    m_telemetryStore =
        std::make_unique<TelemetryStore>(QDir(folder).filePath(QLatin1String(TelemetryStore::fileName)), storeBound);
    // Destroying a previous sender joins its delivery thread; an answer that it had already posted
    // is then ignored.
    m_batchSender = std::make_unique<BatchSender>(configuration.transport, *m_telemetryStore, *m_worker,
                                                  configuration.batchSize, configuration.flushInterval,
                                                  configuration.sendImmediately, [this] { return shouldGiveUp(); });
    m_batchSender->start();
    m_sessionManager = std::make_unique<SessionManager>(
        *m_telemetryStore, *m_worker, [this](std::shared_ptr<const Trackable> event) { trackOnWorker(event); },
        &wallNow);
    m_logger.log(Level::info, QStringLiteral("Ledgerix started"));
}

void Ledgerix::trackAsync(std::shared_ptr<const Trackable> event)
{
    // The worker stores each event as it comes; should the disk hold it up, what waits in memory stays bounded.
    if (m_eventsWaiting.fetch_add(1) >= waitingBound) {
        // Takes back the count added above, as this event never reaches the worker. With a bound
        // of 3 and three events waiting, fetch_add returns 3 and the fourth event is dropped.
        m_eventsWaiting.fetch_sub(1);
        if (!m_droppingLogged.exchange(true)) {
            m_logger.log(
                Level::warning,
                QStringLiteral("Dropping events: %1 wait for the store already, the newest go").arg(waitingBound));
        }
        return;
    }
    m_worker->post([this, event = std::move(event)] {
        // fetch_sub returns the count before the subtraction, so 1 means that the last waiting
        // event was taken. The backlog is gone, and the next one may log its warning again.
        if (m_eventsWaiting.fetch_sub(1) == 1) {
            m_droppingLogged = false;
        }
        trackOnWorker(event);
    });
}

void Ledgerix::trackOnWorker(std::shared_ptr<const Trackable> event)
{
    if (m_isReady) {
        processEvent(*event);
        return;
    }
    // Here the oldest event goes, unlike in trackAsync(), where the newest is refused: the queue
    // keeps the latest pendingBound events.
    if (m_pendingEvents.size() >= pendingBound) {
        m_pendingEvents.pop_front();
    }
    m_logger.log(Level::debug, QStringLiteral("Queued event (waiting for ready): ") + event->eventName());
    m_pendingEvents.push_back(std::move(event));
}

void Ledgerix::markReady()
{
    m_worker->post([this] { markReadyOnWorker(); });
}

void Ledgerix::markReadyOnWorker()
{
    // A call that reaches the worker before the start is ignored, not remembered, so markReady()
    // has to follow start(). A repeated call does nothing, which keeps the session from being
    // started twice.
    if (!m_isStartedOnWorker || m_isReady) {
        return;
    }
    m_isReady = true;
    m_logger.log(Level::info,
                 QStringLiteral("Ledgerix marked ready, processing %1 pending events").arg(m_pendingEvents.size()));
    // The first events carry the country when its lookup succeeds; it is bounded in time by the lookup itself.
    if (m_awaitsCountry) {
        m_sessionWaitsForCountry = true;
        return;
    }
    startSessionAndProcessHeld();
}

void Ledgerix::countryLookupFinished()
{
    // Runs on success and failure alike. If the client is not ready yet, clearing the flag is
    // enough and markReadyOnWorker() starts the session without waiting.
    m_awaitsCountry = false;
    if (m_sessionWaitsForCountry && m_isStartedOnWorker) {
        m_sessionWaitsForCountry = false;
        startSessionAndProcessHeld();
    }
}

void Ledgerix::startSessionAndProcessHeld()
{
    // Comes before the held events. Whatever the session manager tracks during this call goes
    // straight to processEvent(), as m_isReady is true by now, and so is queued ahead of them.
    if (m_sessionManager) {
        m_sessionManager->startSession(m_appLaunchTime);
    }
    drainPendingEventsForShutdown();
}

// Serves the ready path as well as the stop. Events are processed in the order in which they were
// tracked.
void Ledgerix::drainPendingEventsForShutdown()
{
    std::deque<std::shared_ptr<const Trackable>> held;
    held.swap(m_pendingEvents);
    for (const std::shared_ptr<const Trackable>& event : held) {
        processEvent(*event);
    }
}

void Ledgerix::processEvent(const Trackable& event)
{
    // An event that arrives before the parts exist, or after the switch-off, is dropped silently.
    if (!m_configuration || !m_identity || !m_contextProvider || !m_superPropertiesManager || !m_batchSender ||
        m_switchedOff) {
        return;
    }
    // Context, super properties and identity are read now, not when the event was tracked: a held
    // event carries the values of the moment it is released, and that moment as its time if it has
    // none of its own.
    const EnrichedEvent enriched(event, m_contextProvider->allProperties(), m_superPropertiesManager->allProperties(),
                                 m_identity->distinctId(), m_identity->deviceId(), m_identity->userId(), wallNow());
    m_batchSender->queue(enriched.toStoredEvent());
    if (m_configuration->enableDebugLogging) {
        m_logger.log(Level::debug, QStringLiteral("Tracked event: ") + enriched.eventName);
    }
}

void Ledgerix::stop(QObject* context, std::function<void()> done)
{
    finishStop(context, std::move(done), false);
}

void Ledgerix::switchOff(QObject* context, std::function<void()> done)
{
    // Set on the caller's thread before the stop is posted, so a delivery under way sees it
    // without waiting for the worker.
    m_switchedOff = true;
    finishStop(context, std::move(done), true);
}

void Ledgerix::finishStop(QObject* context, std::function<void()> done, bool switchedOff)
{
    // Also set before posting, so the budget covers the time that the stop task waits in the
    // worker's queue. Once it is spent, shouldGiveUp() turns true and the final flush ends with
    // the remaining events still stored.
    m_giveUpAt = (m_clock.now() + shutdownBudget).time_since_epoch().count();
    m_worker->post([this, switchedOff, reply = ContextReply(context, std::move(done))] {
        stopOnWorker(switchedOff, [this, reply] {
            // Lifts the deadline before the caller is told; otherwise a client started again from
            // that reply would give up every delivery at once.
            m_giveUpAt = std::numeric_limits<Clock::TimePoint::rep>::max();
            reply.post();
        });
    });
}

void Ledgerix::stopOnWorker(bool switchedOff, std::function<void()> stopped)
{
    // Stopping a client that is not running still answers, so the caller never waits in vain.
    if (!m_isStartedOnWorker) {
        stopped();
        return;
    }
    if (switchedOff) {
        m_pendingEvents.clear();
    } else {
        if (!m_pendingEvents.empty()) {
            m_logger.log(Level::info,
                         QStringLiteral("Draining %1 pending events during stop").arg(m_pendingEvents.size()));
        }
        drainPendingEventsForShutdown();
    }
    // A country answer that comes after this finds nothing waiting and starts no session.
    m_sessionWaitsForCountry = false;
    // The session's end is reported now; its state goes with it, or the next start would report it a second time.
    if (m_sessionManager) {
        m_sessionManager->endSession(wallNow(), true);
    }
    // The sender's timers end first, so no periodic flush or retry starts on a store that is being
    // closed. After a switch-off the events are cleared before the store is made durable, so that
    // the cleared state is what lasts.
    const auto finish = [this, switchedOff, stopped = std::move(stopped)] {
        if (m_batchSender) {
            m_batchSender->stop();
        }
        if (m_telemetryStore) {
            if (switchedOff) {
                m_telemetryStore->clearEvents();
            }
            m_telemetryStore->prepareForProcessExit();
        }
        // Both flags fall before stopped() runs, so the caller may call start() again as soon as
        // the reply arrives.
        m_isStartedOnWorker = false;
        m_isStarted = false;
        m_logger.log(Level::info, QStringLiteral("Ledgerix stopped"));
        stopped();
    };
    // Switched off, nothing more goes out; a delivery under way gives up at its next step.
    if (m_batchSender && !switchedOff) {
        // finish runs when the flush ends, in whatever way: everything sent, a failure, the budget
        // spent, or at once during a back-off. Unsent events stay in the store.
        m_batchSender->flush(finish);
    } else {
        finish();
    }
}

// The map is copied into the task. A call that reaches the worker before the start finds no
// manager and is dropped; the same holds for the super property and session attribute calls below.
void Ledgerix::registerSuperProperties(const PropertyMap& properties)
{
    m_worker->post([this, properties] {
        // A failed save keeps the change in memory for this run; the next start reads the last saved file.
        if (m_superPropertiesManager) {
            m_superPropertiesManager->registerProperties(properties);
        }
    });
}

void Ledgerix::unregisterSuperProperty(const QString& key)
{
    m_worker->post([this, key] {
        if (m_superPropertiesManager) {
            m_superPropertiesManager->unregister(key);
        }
    });
}

void Ledgerix::clearSuperProperties()
{
    m_worker->post([this] {
        if (m_superPropertiesManager) {
            m_superPropertiesManager->clearAll();
        }
    });
}

void Ledgerix::incrementSessionAttribute(const QString& key, qint64 amount)
{
    m_worker->post([this, key, amount] {
        if (m_sessionManager) {
            m_sessionManager->sessionAttributes().increment(key, amount);
        }
    });
}

void Ledgerix::setSessionAttribute(const QString& key, const PropertyValue& value)
{
    m_worker->post([this, key, value] {
        if (m_sessionManager) {
            m_sessionManager->sessionAttributes().set(key, value);
        }
    });
}

void Ledgerix::flush()
{
    m_worker->post([this] {
        if (m_batchSender) {
            m_batchSender->flush();
        }
    });
}

void Ledgerix::identify(const QString& userId, const QString& anonId)
{
    m_worker->post([this, userId, anonId] { identifyOnWorker(userId, anonId); });
}

// Bypasses processEvent(), so the event carries no context or super properties, and it does not
// wait for the client to be ready.
void Ledgerix::identifyOnWorker(const QString& userId, const QString& anonId)
{
    if (!m_isStartedOnWorker || !m_batchSender || m_switchedOff) {
        m_logger.log(Level::warning, QStringLiteral("Ledgerix not started, cannot identify user"));
        return;
    }
    const PropertyValue::Date now = wallNow();
    // "distinct_id" is the anonymous id, and the user id goes along as "$identified_id", which
    // makes the link between the two.
    const PropertyMap properties{{QStringLiteral("distinct_id"), anonId},
                                 {QStringLiteral("$identified_id"), userId},
                                 {QStringLiteral("$anon_id"), anonId},
                                 {QStringLiteral("$time"), StoredEvent::milliseconds(now)}};
    m_batchSender->queue({QStringLiteral("$identify"), properties, now, StoredEvent::newInsertId()});
    m_logger.log(Level::info, QStringLiteral("Sent $identify event linking anonId to userId"));
    // Sends the event without waiting for a full batch or the next period. With immediate sending
    // the queue call has already begun a delivery, and this call changes nothing.
    m_batchSender->flush();
}
