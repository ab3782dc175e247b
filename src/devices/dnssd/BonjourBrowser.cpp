/*
 * Keeps the list of services a DNS-SD search reports, resolves them and offers the suitable ones
 * to the delegate as lights. An event for a followed service goes through handle(), which asks
 * ServiceState for the next state and a list of actions, and carryOut() performs these one by one.
 * The number of followed services is capped: the rest wait in m_cap and get a place when a
 * followed service goes or gives up. Removals are delayed, so that a service may come back
 * meanwhile. Delegate calls may stop the browser or end a record, so the code works on copies and
 * looks records up again after them.
 */
#include "devices/dnssd/BonjourBrowser.h"

#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"
#include "devices/dnssd/ServiceDiscovery.h"
#include "devices/dnssd/ServiceText.h"
#include "devices/products/DeviceFactory.h"
#include "foundation/logging/Logger.h"

#include <algorithm>
#include <vector>

// Uses the Avahi layer and hands it the same clock, so that resolution timeouts and the browser's
// own waits run on one time source.
BonjourBrowser::BonjourBrowser(const QString& serviceType, const QString& domain, Clock& clock, QObject* parent)
    : BonjourBrowser(serviceType, domain, clock, std::make_unique<AvahiServiceDiscovery>(clock), parent)
{
}

BonjourBrowser::BonjourBrowser(const QString& serviceType, const QString& domain, Clock& clock,
                               std::unique_ptr<ServiceDiscovery> discovery, QObject* parent)
    : QObject(parent), m_clock(clock), m_discovery(std::move(discovery)), m_serviceType(serviceType), m_domain(domain),
      m_waitingRemovals(clock, removalDelay), m_flapLog(clock)
{
    // Connected here, ahead of start(), because the layer may answer from within a call: without a
    // daemon, Avahi's resolve() emits resolveFailed before it returns.
    connect(&m_waitingRemovals, &WaitingRemovals::due, this, &BonjourBrowser::removeGoneServices);
    // The parameter was moved from in the initialiser list, so the layer is reached through the
    // member that now owns it.
    ServiceDiscovery* layer = m_discovery.get();
    connect(layer, &ServiceDiscovery::serviceFound, this, &BonjourBrowser::didFindService);
    connect(layer, &ServiceDiscovery::serviceRemoved, this, &BonjourBrowser::didRemoveService);
    connect(layer, &ServiceDiscovery::searchStopped, this, &BonjourBrowser::didStopSearch);
    connect(layer, &ServiceDiscovery::searchFailed, this, &BonjourBrowser::didNotSearch);
    connect(layer, &ServiceDiscovery::resolved, this, &BonjourBrowser::didResolveAddress);
    connect(layer, &ServiceDiscovery::resolveFailed, this, &BonjourBrowser::didNotResolve);
    connect(layer, &ServiceDiscovery::serviceStopped, this, &BonjourBrowser::didStop);
    connect(layer, &ServiceDiscovery::txtRecordUpdated, this, &BonjourBrowser::didUpdateTXTRecord);
}

BonjourBrowser::~BonjourBrowser()
{
    // Runs while the members still exist, since stopSearch() emits searchStopped from within the
    // call and didStopSearch() works on them. It does nothing for a browser that is not started.
    stop();
}

BonjourBrowserDelegate* BonjourBrowser::delegate() const
{
    // The shared pointer made by lock() ends with this statement, so the result does not keep the
    // delegate alive: callers fetch it right before use and check it for null, which means that
    // the delegate is gone or was never set.
    return m_delegate.lock().get();
}

void BonjourBrowser::setDelegate(BonjourBrowserDelegate* delegate)
{
    m_delegate = delegate != nullptr ? delegate->weakReference() : std::weak_ptr<BonjourBrowserDelegate>();
}

// Returns copies, so that a caller such as retryResolve() can go through them while the followed
// list changes.
QList<NetService> BonjourBrowser::foundServices() const
{
    QList<NetService> services;
    for (const TrackedService& entry : m_foundServices) {
        services.append(entry.service);
    }
    return services;
}

QList<NetService> BonjourBrowser::resolvedServices() const
{
    std::vector<const TrackedService*> accepted;
    for (const TrackedService& entry : m_foundServices) {
        if (ServiceState::isAccepted(entry.state)) {
            accepted.push_back(&entry);
        }
    }
    // The order is that of acceptance, not of discovery: with A, B and C found in turn, C accepted
    // first and A after it, the result is C, A. handle() gives out the ranks. The pointers stay
    // valid because nothing here changes the list.
    std::sort(accepted.begin(), accepted.end(),
              [](const TrackedService* a, const TrackedService* b) { return a->acceptedRank < b->acceptedRank; });
    QList<NetService> services;
    for (const TrackedService* entry : accepted) {
        services.append(entry->service);
    }
    return services;
}

QList<NetService> BonjourBrowser::waitingServices() const
{
    QList<NetService> services;
    for (const ServiceCap::Waiting& waiting : m_cap.waiting()) {
        services.append(waiting.service);
    }
    return services;
}

std::optional<BonjourBrowser::ServiceStatistics> BonjourBrowser::statistics(const NetService& service) const
{
    const TrackedService* entry = found(service);
    if (entry == nullptr) {
        return std::nullopt;
    }
    ServiceStatistics statistics;
    statistics.discoveryCount = entry->discoveryCount;
    statistics.resolved = entry->resolution.isResolved();
    statistics.resolving = entry->resolution.isResolving();
    statistics.lastResolveStart = entry->resolution.lastStart();
    statistics.monitoring = entry->resolution.isFollowed();
    // The two times are given only in their states: carryOut() sets them as a wait starts and does
    // not clear them when the service returns, so outside the state they may be left from an
    // earlier wait.
    if (ServiceState::isGoing(entry->state)) {
        statistics.goneSince = entry->goneSince;
    }
    if (ServiceState::isEmptied(entry->state)) {
        statistics.emptySince = entry->emptySince;
    }
    return statistics;
}

void BonjourBrowser::start()
{
    // Set before the search begins, which may report from within the call: scheduleRemovals()
    // starts no timer while this is false.
    m_started = true;
    m_discovery->searchForServices(m_serviceType, m_domain);
    m_retryResolveTimer = m_clock.createTimer(Timer::Mode::repeating);
    connect(m_retryResolveTimer.get(), &Timer::timeout, this, &BonjourBrowser::retryResolve);
    m_retryResolveTimer->start(retryResolveInterval);
}

void BonjourBrowser::stop()
{
    if (!m_started) {
        return;
    }
    // Cleared before the search ends, so that whatever runs from within stopSearch() finds the
    // browser stopped and scheduleRemovals() does not start the timer again.
    m_started = false;
    m_retryResolveTimer.reset();
    m_waitingRemovals.stopTiming();
    // Ending the search forgets every service at once (didStopSearch() clears the lists), with the daemon connection
    // they were resolved on: forgetting them one by one would cost a blocking round trip to the daemon each, seconds
    // among hundreds of services on the way out of the program.
    m_discovery->stopSearch();
}

void BonjourBrowser::retryResolve()
{
    m_flapLog.closeEnded();
    // Withdrawn services come back only into free places, so this changes nothing for the followed
    // ones; the exchange with waiting services comes after it, and the last loop then resolves
    // whatever is due in the resulting list.
    reviveWithdrawn();
    takeUpWaitingServices();
    // Goes through a copy and looks each service up again, because a resolution that fails at once
    // may change the list during the loop.
    for (const NetService& service : foundServices()) {
        if (TrackedService* entry = found(service)) {
            resolveIfNeeded(*entry);
        }
    }
}

// Goes through the state machine instead of resolving directly, so the service's state decides
// what the request leads to. A service that is not followed is ignored.
void BonjourBrowser::resolveAgain(const NetService& service)
{
    handle(service, ServiceState::Event::askedAgain);
}

void BonjourBrowser::handle(const NetService& service, ServiceState::Event event)
{
    TrackedService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    const ServiceState::Move move = ServiceState::move(entry->state, event);
    // Only the step from not accepted to accepted takes the snapshot and a new rank. acceptedAs is
    // what the delegate knows the light by: later moves and address changes are judged against it,
    // while entry->service follows the resolutions.
    if (!ServiceState::isAccepted(entry->state) && ServiceState::isAccepted(move.next)) {
        entry->acceptedAs = entry->service;
        entry->acceptedRank = ++m_acceptances;
    }
    // The new state is stored before the first action, so that a delegate calling back into the
    // browser during an action already meets it.
    entry->state = move.next;
    const quint64 serial = entry->serial;
    for (const ServiceState::Action action : move.actions) {
        // The first none ends the list of actions.
        if (action == ServiceState::Action::none) {
            return;
        }
        // An action may end the record, and the same service may even be followed anew meanwhile.
        // If record 7 was erased and the service came back as record 8, the serials differ and the
        // remaining actions of 7 are dropped instead of being applied to 8.
        TrackedService* current = found(service);
        if (current == nullptr || current->serial != serial) {
            return;
        }
        carryOut(*current, action);
    }
}

void BonjourBrowser::carryOut(TrackedService& entry, ServiceState::Action action)
{
    using Action = ServiceState::Action;
    // Copied before any call of the delegate, which may end the record.
    const NetService service = entry.service;
    switch (action) {
    case Action::none:
        return;
    case Action::resolveIfDue:
        resolveIfNeeded(entry);
        return;
    case Action::resolveReturned:
        resolveReturned(entry);
        return;
    case Action::forgetResolution:
        entry.resolution.forget();
        return;
    case Action::startRemovalWait:
    case Action::startEmptiedWait: {
        // The same time goes into the record and into the queue, and removeGoneServices() compares
        // the two. A service gone at second 10, back, and gone again at second 12 holds 12: the
        // queued wait from 10 no longer matches and is passed over, the one from 12 counts.
        const Clock::TimePoint now = m_clock.now();
        (action == Action::startRemovalWait ? entry.goneSince : entry.emptySince) = now;
        waitToRemove(service, now);
        return;
    }
    case Action::logReturn:
        m_flapLog.cameBack(service, description());
        return;
    case Action::tellGoing:
        tell(&BonjourBrowserDelegate::bonjourBrowserWillRemoveService, service);
        return;
    case Action::tellKept:
        tell(&BonjourBrowserDelegate::bonjourBrowserDidKeepService, service);
        return;
    case Action::tellRemoved:
        tell(&BonjourBrowserDelegate::bonjourBrowserDidRemoveService, service);
        return;
    case Action::logMove:
        LD_LOG(Info, General,
               QStringLiteral("%1 %2 moved to %3")
                   .arg(description(), serviceDescription(entry.acceptedAs), serviceDescription(service)));
        return;
    case Action::tellMovedAway:
        // Passed as a temporary copy, since the record holding acceptedAs may end while the
        // delegate still uses the reference.
        tell(&BonjourBrowserDelegate::bonjourBrowserDidRemoveService, NetService(entry.acceptedAs));
        return;
    case Action::tellAddresses: {
        // The light is reached at the first address it was handed: while the resolution still gives that one, it
        // stays there. Later resolutions are judged from where it is reached.
        const QList<QHostAddress>& reachedAt = entry.acceptedAs.addresses();
        // With A the address in use, a resolution giving B and A changes nothing, while B alone is
        // reported and becomes the address the next one is compared with. An empty list leaves the
        // known address in place.
        if (!service.addresses().isEmpty() &&
            (reachedAt.isEmpty() || !service.addresses().contains(reachedAt.constFirst()))) {
            entry.acceptedAs.setAddresses(service.addresses());
            tell(&BonjourBrowserDelegate::bonjourBrowserDidUpdateServiceAddresses, service);
        }
        return;
    }
    case Action::offer:
        offer(entry);
        return;
    case Action::keepForRevival:
        // Bounds the list: beyond the limit a service is not kept for revival. Appending keeps the
        // oldest removal in front, which reviveWithdrawn() relies on.
        if (m_withdrawnServices.size() < maximumFoundServices) {
            m_withdrawnServices.append({service, m_clock.now()});
        }
        return;
    case Action::untrack:
    case Action::release:
        // The last action of its move: the record ends here.
        if (action == Action::untrack) {
            // Takes the local copy, because entry.service is destroyed when the record is erased.
            untrack(service);
        } else {
            release(service);
        }
        return;
    }
}

void BonjourBrowser::tell(void (BonjourBrowserDelegate::*call)(BonjourBrowser&, const NetService&),
                          const NetService& service)
{
    if (BonjourBrowserDelegate* receiver = delegate()) {
        (receiver->*call)(*this, service);
    }
}

void BonjourBrowser::resolveIfNeeded(TrackedService& entry)
{
    const Clock::TimePoint now = m_clock.now();
    if (!entry.resolution.isDue(now)) {
        return;
    }
    // Recorded before the call, since the layer may report a failure from within resolve(), and
    // that must meet a resolution that has begun. The entry is not touched after the call, as it
    // may be gone by then.
    entry.resolution.begin(now);
    m_discovery->resolve(entry.service, resolveTimeout);
}

void BonjourBrowser::resolveReturned(TrackedService& entry)
{
    // One whose last resolution did not succeed is held to the usual isDue() limit; one that is
    // resolved skips that limit.
    if (entry.resolution.phase() != ServiceResolution::Phase::resolved) {
        resolveIfNeeded(entry);
        return;
    }
    // Resolved before, so it keeps its place and light meanwhile, whatever the age of its last resolution: a light
    // may come back from another address (a new lease), which only resolving tells.
    entry.resolution.begin(m_clock.now());
    m_discovery->resolve(entry.service, resolveTimeout);
}

void BonjourBrowser::track(const NetService& service)
{
    const bool known = isKnown(service);
    // A count instead of m_started: it also tells of a stop after which the delegate started the
    // browser again.
    const quint64 searchesStopped = m_searchesStopped;
    // With all places taken, an unknown service waits, and a known one waits only if every
    // followed service is known too. displaceUnknownFor() is not called while there is room, so
    // nobody loses a place needlessly.
    if (m_cap.isFull(m_foundServices.size()) && !displaceUnknownFor(known)) {
        wait(service, known);
        return;
    }
    // The delegate, told that a displaced service went, may have stopped the browser.
    if (m_searchesStopped != searchesStopped) {
        return;
    }
    resolveIfNeeded(follow(service, known, ServiceState::State::found));
}

BonjourBrowser::TrackedService& BonjourBrowser::follow(const NetService& service, bool known, ServiceState::State state)
{
    // Each record gets a fresh serial, even for a service followed before, which lets handle() and
    // offer() tell it from its predecessor.
    return m_foundServices.append(TrackedService(service, state, ++m_serials, known));
}

void BonjourBrowser::wait(const NetService& service, bool known)
{
    if (m_cap.wait(service, known)) {
        LD_LOG(Error, General,
               QStringLiteral("%1 follows %2 services already; %3 waits until others go")
                   .arg(description())
                   .arg(maximumFoundServices)
                   .arg(serviceDescription(service)));
    }
}

bool BonjourBrowser::displaceUnknownFor(bool known)
{
    if (!known) {
        return false;
    }
    // follow() appends, so the search from the back finds the newest: among A known, B unknown, C
    // unknown, D known, it is C that gives way.
    const auto newestUnknown = std::find_if(m_foundServices.rbegin(), m_foundServices.rend(),
                                            [](const TrackedService& e) { return !e.known; });
    if (newestUnknown == m_foundServices.rend()) {
        return false;
    }
    // Copied because handle() may erase the record the iterator points to.
    const NetService displaced = newestUnknown->service;
    LD_LOG(Info, General,
           QStringLiteral("%1 gives the place of %2 to a light seen before")
               .arg(description(), serviceDescription(displaced)));
    handle(displaced, ServiceState::Event::placeTaken);
    return true;
}

void BonjourBrowser::takeUpWaitingServices()
{
    if (m_cap.isEmpty()) {
        return;
    }
    const Clock::TimePoint now = m_clock.now();
    const quint64 searchesStopped = m_searchesStopped;
    std::vector<NetService> givenUp;
    for (const TrackedService& entry : m_foundServices) {
        // No more give way than there are waiting: with 3 waiting and 5 that gave up, the first 3
        // in the list lose their places; with 4 waiting and 1 that gave up, one is exchanged. They
        // are collected first, as handle() changes the list.
        if (givenUp.size() == m_cap.waitingCount()) {
            break;
        }
        if (hasGivenUp(entry, now)) {
            givenUp.push_back(entry.service);
        }
    }
    // The waiting ones to take up are chosen first, so that the services giving their places wait behind them.
    const std::vector<ServiceCap::Waiting> next = m_cap.takeFirst(givenUp.size());
    for (const NetService& service : givenUp) {
        LD_LOG(Info, General,
               QStringLiteral("%1 gives the place of %2, which gave up, to a waiting service")
                   .arg(description(), serviceDescription(service)));
        handle(service, ServiceState::Event::placeTaken);
        // The delegate, told that an accepted one went, may have stopped the browser.
        if (m_searchesStopped != searchesStopped) {
            return;
        }
    }
    for (const ServiceCap::Waiting& waiting : next) {
        // Follows directly, without the cap check in track(), because no more were taken from the
        // queue than services gave up their places.
        resolveIfNeeded(follow(waiting.service, waiting.known, ServiceState::State::found));
    }
}

// Runs while takeUpWaitingServices() goes through the followed list, so the delegate's answer must
// not change that list. The delegate is asked only about accepted, resolved services; without a
// delegate these keep their places.
bool BonjourBrowser::hasGivenUp(const TrackedService& entry, Clock::TimePoint now)
{
    // Every service has the time of a resolution and of its light's first answers to come up.
    if (entry.resolution.isComingUp(now)) {
        return false;
    }
    if (!entry.resolution.isResolved() || !ServiceState::isAccepted(entry.state)) {
        // Its resolution failed, or it is no light the delegate took.
        return true;
    }
    BonjourBrowserDelegate* receiver = delegate();
    return receiver != nullptr && receiver->bonjourBrowserHasGivenUpService(*this, entry.service);
}

void BonjourBrowser::release(const NetService& service)
{
    const TrackedService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    // Read before the erase, after which entry points to nothing valid.
    const bool known = entry->known;
    m_discovery->forget(service);
    // Leaves the place empty, where untrack() fills it at once: whoever sent placeTaken has a
    // service ready for it.
    m_foundServices.erase(service);
    // Still announced: it has its turn again once a place frees.
    wait(service, known);
}

bool BonjourBrowser::isKnown(const NetService& service)
{
    BonjourBrowserDelegate* receiver = delegate();
    // Without a delegate no service counts as known, so none displaces another.
    return receiver != nullptr && receiver->bonjourBrowserIsKnownService(*this, service);
}

bool BonjourBrowser::isAccepted(const NetService& service) const
{
    const TrackedService* entry = found(service);
    return entry != nullptr && ServiceState::isAccepted(entry->state);
}

void BonjourBrowser::untrack(const NetService& service)
{
    // Ends its resolution and TXT monitoring, whether it was accepted or not.
    m_discovery->forget(service);
    m_foundServices.erase(service);
    // The condition is checked anew in each round, because track() may change both lists: it asks
    // the delegate and may start a resolution that fails at once.
    while (!m_cap.isFull(m_foundServices.size())) {
        const std::optional<ServiceCap::Waiting> next = m_cap.takeNext();
        if (!next.has_value()) {
            break;
        }
        track(next->service);
    }
    m_cap.rearmLineIfEmpty();
}

void BonjourBrowser::reviveWithdrawn()
{
    const Clock::TimePoint now = m_clock.now();
    std::vector<WithdrawnService> due;
    // The oldest removal is in front, so the loop ends at the first one too young. The due ones
    // are moved out before any is resolved, as a resolution failing at once may add to this list
    // again.
    while (!m_withdrawnServices.empty() && now - m_withdrawnServices.front().removed > minimumResolveAge) {
        due.push_back(m_withdrawnServices.front());
        m_withdrawnServices.popFront();
    }
    for (const WithdrawnService& withdrawn : due) {
        // Already taken off the list, so a service that is followed again by now, or that finds no
        // free place, is dropped here and does not join the waiting ones.
        if (found(withdrawn.service) == nullptr && !m_cap.isFull(m_foundServices.size())) {
            // Not seen by the search: a failed resolution ends it.
            const bool known = isKnown(withdrawn.service);
            TrackedService& entry = follow(withdrawn.service, known, ServiceState::State::revived);
            // Reports of the search are counted from zero, since it sees this service on no
            // interface yet.
            entry.discoveryCount = 0;
            resolveIfNeeded(entry);
        }
    }
}

void BonjourBrowser::removeGoneServices()
{
    const Clock::TimePoint now = m_clock.now();
    std::vector<NetService> gone;
    std::vector<NetService> emptied;
    for (const WaitingRemovals::Waiting& waiting : m_waitingRemovals.takeDue()) {
        // A service that came back, or got its TXT record again, meanwhile no longer waits since then.
        const TrackedService* entry = found(waiting.service);
        if (entry == nullptr) {
            continue;
        }
        // A service can be both gone and emptied. If it went at 0 and was emptied at 1, and the
        // timer runs once both waits are over, only the removal is handled. If it was emptied at 0
        // and went at 1, the emptied wait ends first and is handled while the removal still waits.
        const bool going = ServiceState::isGoing(entry->state);
        if (going && entry->goneSince == waiting.since) {
            gone.push_back(entry->service);
        } else if (ServiceState::isEmptied(entry->state) && entry->emptySince == waiting.since &&
                   !(going && now - entry->goneSince >= removalDelay)) {
            emptied.push_back(entry->service);
        }
    }
    // Each is looked up again: the delegate, told of one, may have stopped the browser.
    for (const NetService& service : gone) {
        handle(service, ServiceState::Event::removalDue);
    }
    for (const NetService& service : emptied) {
        handle(service, ServiceState::Event::emptiedDue);
    }
    // Times the waits that are left, unless the delegate stopped the browser during the loops.
    scheduleRemovals();
}

void BonjourBrowser::scheduleRemovals()
{
    if (m_started) {
        m_waitingRemovals.timeFirst();
    } else {
        m_waitingRemovals.stopTiming();
    }
}

void BonjourBrowser::waitToRemove(const NetService& service, Clock::TimePoint since)
{
    // All waits last removalDelay, so the queue is in the order they fall due only as long as
    // since is never earlier than that of a wait already added; carryOut() passes the current
    // time.
    m_waitingRemovals.add(service, since);
    // It falls due after all that wait already: a timer running for them stands.
    if (!m_waitingRemovals.isTimed()) {
        scheduleRemovals();
    }
}

void BonjourBrowser::offer(const TrackedService& entry)
{
    // Both are copied because the entry may be gone once the delegate returns.
    const NetService candidate = entry.service;
    const quint64 serial = entry.serial;
    // A service of no supported type stays followed but not accepted, so hasGivenUp() lets a
    // waiting service have its place later.
    if (!DeviceFactory::deviceType(candidate).has_value() && !DeviceFactory::isLegacyServiceSupported(candidate)) {
        return;
    }
    if (ServiceState::isAccepted(entry.state)) {
        return;
    }
    BonjourBrowserDelegate* receiver = delegate();
    if (receiver == nullptr) {
        return;
    }
    // The delegate may have stopped the browser meanwhile; only a service still followed can be accepted.
    if (!receiver->bonjourBrowserDidAddService(*this, candidate)) {
        return;
    }
    // The serial makes sure that the acceptance goes to the record that was offered, not to a
    // later one of the same service.
    if (const TrackedService* still = found(candidate); still != nullptr && still->serial == serial) {
        handle(candidate, ServiceState::Event::offerAccepted);
    }
}

QString BonjourBrowser::description() const
{
    return m_domain.isEmpty() ? QStringLiteral("<BonjourBrowser %1>").arg(m_serviceType)
                              : QStringLiteral("<BonjourBrowser %1 %2>").arg(m_serviceType, m_domain);
}
