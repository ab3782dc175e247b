#include "devices/dnssd/BonjourBrowser.h"

#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"
#include "devices/dnssd/ServiceDiscovery.h"
#include "devices/dnssd/ServiceText.h"
#include "devices/products/DeviceFactory.h"
#include "foundation/logging/Logger.h"

#include <algorithm>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The layer's reports are logged under the names of the callbacks they stand for, as the rest of the log does.
void logCallback(LogLevel level, const char* callback, const QString& arguments)
{
    public_os_log(LogCategory::General, level, QStringLiteral("%1 %2").arg(QLatin1String(callback), arguments));
}

} // namespace

BonjourBrowser::BonjourBrowser(const QString& serviceType, const QString& domain, Clock& clock, QObject* parent)
    : BonjourBrowser(serviceType, domain, clock, std::make_unique<AvahiServiceDiscovery>(clock), parent)
{
}

BonjourBrowser::BonjourBrowser(const QString& serviceType, const QString& domain, Clock& clock,
                               std::unique_ptr<ServiceDiscovery> discovery, QObject* parent)
    : QObject(parent), m_clock(clock), m_discovery(std::move(discovery)), m_serviceType(serviceType), m_domain(domain),
      m_removalTimer(clock.createTimer(Timer::Mode::singleShot)), m_flapLog(clock)
{
    connect(m_removalTimer.get(), &Timer::timeout, this, &BonjourBrowser::removeGoneServices);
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
    stop();
}

BonjourBrowserDelegate* BonjourBrowser::delegate() const
{
    return m_delegate.lock().get();
}

void BonjourBrowser::setDelegate(BonjourBrowserDelegate* delegate)
{
    m_delegate = delegate != nullptr ? delegate->weakReference() : std::weak_ptr<BonjourBrowserDelegate>();
}

QList<NetService> BonjourBrowser::foundServices() const
{
    QList<NetService> services;
    for (const FoundService& entry : m_foundServices) {
        services.append(entry.service);
    }
    return services;
}

QList<NetService> BonjourBrowser::resolvedServices() const
{
    QList<NetService> services;
    for (const AcceptedService& accepted : m_resolvedServices) {
        const FoundService* entry = found(accepted.service);
        services.append(entry != nullptr ? entry->service : accepted.service);
    }
    return services;
}

QList<NetService> BonjourBrowser::waitingServices() const
{
    QList<NetService> services;
    for (const WaitingService& waiting : m_waitingServices) {
        services.append(waiting.service);
    }
    return services;
}

std::optional<BonjourBrowser::ServiceStatistics> BonjourBrowser::statistics(const NetService& service) const
{
    const FoundService* entry = found(service);
    return entry != nullptr ? std::optional(entry->statistics) : std::nullopt;
}

void BonjourBrowser::start()
{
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
    m_started = false;
    m_retryResolveTimer.reset();
    m_removalTimer->stop();
    // Ending the search forgets every service at once (didStopSearch() clears the lists), with the daemon connection
    // they were resolved on: forgetting them one by one would cost a blocking round trip to the daemon each, seconds
    // among hundreds of services on the way out of the program.
    m_discovery->stopSearch();
}

void BonjourBrowser::retryResolve()
{
    m_flapLog.closeEnded();
    reviveWithdrawn();
    takeUpWaitingServices();
    for (const NetService& service : foundServices()) {
        resolveIfNeeded(service);
    }
}

void BonjourBrowser::resolveAgain(const NetService& service)
{
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    m_resolvedServices.erase(service);
    entry->statistics.resolved = false;
    entry->statistics.resolving = false;
    entry->statistics.lastResolveStart.reset();
    resolveIfNeeded(service);
}

void BonjourBrowser::resolveIfNeeded(const NetService& service)
{
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    ServiceStatistics& statistics = entry->statistics;
    const Clock::TimePoint now = m_clock.now();
    if (statistics.resolved || statistics.resolving ||
        (statistics.lastResolveStart.has_value() && now - *statistics.lastResolveStart <= minimumResolveAge)) {
        return;
    }
    statistics.resolved = false;
    statistics.lastResolveStart = now;
    statistics.resolving = true;
    m_discovery->resolve(entry->service, resolveTimeout);
}

void BonjourBrowser::resolveReturned(FoundService& entry)
{
    ServiceStatistics& statistics = entry.statistics;
    if (!statistics.resolved || statistics.resolving) {
        resolveIfNeeded(entry.service);
        return;
    }
    // Resolved before, so it keeps its place and light meanwhile, whatever the age of its last resolution: a light
    // may come back from another address (a new lease), which only resolving tells.
    statistics.lastResolveStart = m_clock.now();
    statistics.resolving = true;
    m_discovery->resolve(entry.service, resolveTimeout);
}

void BonjourBrowser::didFindService(const NetService& service, bool)
{
    // No line of its own: what its resolution gives is logged (address and TXT record, or why it failed), and a
    // return by the flap log; a stream of lights that each come and go for a second must cost few lines each.
    m_withdrawnServices.erase(service);
    if (FoundService* entry = found(service)) {
        entry->statistics.discoveryCount += 1;
        if (entry->statistics.goneSince.has_value() && entry->statistics.discoveryCount > 0) {
            entry->statistics.goneSince.reset();
            m_flapLog.cameBack(entry->service, description());
            const NetService kept = entry->service;
            if (BonjourBrowserDelegate* receiver = delegate(); receiver != nullptr && isAccepted(kept)) {
                receiver->bonjourBrowserDidKeepService(*this, kept);
            }
            // Looked up again: the delegate, told, may have changed the lists.
            if (FoundService* returned = found(service)) {
                resolveReturned(*returned);
            }
            return;
        }
        resolveIfNeeded(service);
        return;
    }
    track(service);
}

void BonjourBrowser::track(const NetService& service)
{
    const bool known = isKnown(service);
    if (m_foundServices.size() >= maximumFoundServices && !displaceUnknownFor(known)) {
        wait(service, known);
        return;
    }
    m_foundServices.append({service, ServiceStatistics{}, known});
    resolveIfNeeded(service);
}

void BonjourBrowser::wait(const NetService& service, bool known)
{
    const bool waiting = std::any_of(m_waitingServices.cbegin(), m_waitingServices.cend(),
                                     [&service](const WaitingService& w) { return w.service == service; });
    if (!waiting && m_waitingServices.size() < maximumWaitingServices) {
        const auto at = known ? std::find_if(m_waitingServices.begin(), m_waitingServices.end(),
                                             [](const WaitingService& w) { return !w.known; })
                              : m_waitingServices.end();
        m_waitingServices.insert(at, {service, known});
    }
    if (!m_waitingLogged) {
        m_waitingLogged = true;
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
    const auto newestUnknown =
        std::find_if(m_foundServices.rbegin(), m_foundServices.rend(), [](const FoundService& e) { return !e.known; });
    if (newestUnknown == m_foundServices.rend()) {
        return false;
    }
    const NetService displaced = newestUnknown->service;
    LD_LOG(Info, General,
           QStringLiteral("%1 gives the place of %2 to a light seen before")
               .arg(description(), serviceDescription(displaced)));
    release(displaced);
    return true;
}

void BonjourBrowser::takeUpWaitingServices()
{
    if (m_waitingServices.empty()) {
        return;
    }
    const Clock::TimePoint now = m_clock.now();
    std::vector<NetService> givenUp;
    for (const FoundService& entry : m_foundServices) {
        if (givenUp.size() == m_waitingServices.size()) {
            break;
        }
        if (hasGivenUp(entry, now)) {
            givenUp.push_back(entry.service);
        }
    }
    // The waiting ones to take up are chosen first, so that the services giving their places wait behind them.
    const auto taken = m_waitingServices.begin() + static_cast<std::ptrdiff_t>(givenUp.size());
    const std::vector<WaitingService> next(m_waitingServices.begin(), taken);
    m_waitingServices.erase(m_waitingServices.begin(), taken);
    for (const NetService& service : givenUp) {
        LD_LOG(Info, General,
               QStringLiteral("%1 gives the place of %2, which gave up, to a waiting service")
                   .arg(description(), serviceDescription(service)));
        release(service);
    }
    for (const WaitingService& waiting : next) {
        m_foundServices.append({waiting.service, ServiceStatistics{}, waiting.known});
        resolveIfNeeded(waiting.service);
    }
}

bool BonjourBrowser::hasGivenUp(const FoundService& entry, Clock::TimePoint now)
{
    const ServiceStatistics& statistics = entry.statistics;
    // Every service has the time of a resolution and of its light's first answers to come up.
    if (statistics.resolving ||
        (statistics.lastResolveStart.has_value() && now - *statistics.lastResolveStart <= minimumResolveAge)) {
        return false;
    }
    if (!statistics.resolved || !isAccepted(entry.service)) {
        // Its resolution failed, or it is no light the delegate took.
        return true;
    }
    BonjourBrowserDelegate* receiver = delegate();
    return receiver != nullptr && receiver->bonjourBrowserHasGivenUpService(*this, entry.service);
}

void BonjourBrowser::release(const NetService& service)
{
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    const NetService leaving = entry->service;
    const bool known = entry->known;
    m_discovery->forget(service);
    m_foundServices.erase(service);
    if (m_resolvedServices.erase(service)) {
        if (BonjourBrowserDelegate* receiver = delegate()) {
            receiver->bonjourBrowserDidRemoveService(*this, leaving);
        }
    }
    // Still announced: it has its turn again once a place frees.
    wait(service, known);
}

bool BonjourBrowser::isKnown(const NetService& service)
{
    BonjourBrowserDelegate* receiver = delegate();
    return receiver != nullptr && receiver->bonjourBrowserIsKnownService(*this, service);
}

void BonjourBrowser::untrack(const NetService& service)
{
    // Ends its resolution and TXT monitoring, whether it was accepted or not.
    m_discovery->forget(service);
    m_foundServices.erase(service);
    while (!m_waitingServices.empty() && m_foundServices.size() < maximumFoundServices) {
        const WaitingService next = m_waitingServices.front();
        m_waitingServices.erase(m_waitingServices.begin());
        track(next.service);
    }
    if (m_waitingServices.empty()) {
        m_waitingLogged = false;
    }
}

void BonjourBrowser::reviveWithdrawn()
{
    const Clock::TimePoint now = m_clock.now();
    std::vector<WithdrawnService> due;
    while (!m_withdrawnServices.empty() && now - m_withdrawnServices.front().removed > minimumResolveAge) {
        due.push_back(m_withdrawnServices.front());
        m_withdrawnServices.popFront();
    }
    for (const WithdrawnService& withdrawn : due) {
        if (found(withdrawn.service) == nullptr && m_foundServices.size() < maximumFoundServices) {
            // Not seen by the search: a failed resolution ends it (see didNotResolve).
            ServiceStatistics statistics;
            statistics.discoveryCount = 0;
            m_foundServices.append({withdrawn.service, statistics, isKnown(withdrawn.service)});
            resolveIfNeeded(withdrawn.service);
        }
    }
}

void BonjourBrowser::didRemoveService(const NetService& service, bool moreComing)
{
    // An accepted service's removal is logged by the delegate once it takes effect, and its return meanwhile by the
    // flap log.
    if (logsCallbacksOf(service) && !isAccepted(service)) {
        logCallback(LogLevel::Debug, "netServiceBrowser(_:didRemove:moreComing:)",
                    QStringLiteral("%1 %2 More coming: %3")
                        .arg(description(), serviceDescription(service), boolText(moreComing)));
    }
    if (std::erase_if(m_waitingServices, [&service](const WaitingService& w) { return w.service == service; }) > 0) {
        return;
    }
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->statistics.discoveryCount -= 1;
    if (entry->statistics.discoveryCount > 0 || entry->statistics.goneSince.has_value()) {
        return;
    }
    entry->statistics.goneSince = m_clock.now();
    const NetService going = entry->service;
    waitToRemove(going, *entry->statistics.goneSince);
    if (BonjourBrowserDelegate* receiver = delegate(); receiver != nullptr && isAccepted(going)) {
        receiver->bonjourBrowserWillRemoveService(*this, going);
    }
}

void BonjourBrowser::removeGoneServices()
{
    const Clock::TimePoint now = m_clock.now();
    const auto due = [now](const std::optional<Clock::TimePoint>& since) {
        return since.has_value() && now - *since >= removalDelay;
    };
    std::vector<NetService> gone;
    std::vector<NetService> emptied;
    while (!m_waitingRemovals.empty() && due(m_waitingRemovals.front().since)) {
        const WaitingRemoval waiting = m_waitingRemovals.front();
        m_waitingRemovals.pop_front();
        // A service that came back, or got its TXT record again, meanwhile no longer waits since then.
        const FoundService* entry = found(waiting.service);
        if (entry == nullptr) {
            continue;
        }
        if (entry->statistics.goneSince == waiting.since) {
            gone.push_back(entry->service);
        } else if (entry->statistics.emptySince == waiting.since && !due(entry->statistics.goneSince)) {
            emptied.push_back(entry->service);
        }
    }
    // Each is looked up again: the delegate, told of one, may have stopped the browser.
    for (const NetService& service : gone) {
        withdraw(service);
    }
    for (const NetService& service : emptied) {
        withdrawAcceptance(service);
    }
    scheduleRemovals();
}

void BonjourBrowser::scheduleRemovals()
{
    if (m_waitingRemovals.empty() || !m_started) {
        m_removalTimer->stop();
        return;
    }
    m_removalTimer->start(
        std::chrono::ceil<std::chrono::milliseconds>(m_waitingRemovals.front().since + removalDelay - m_clock.now()));
}

void BonjourBrowser::waitToRemove(const NetService& service, Clock::TimePoint since)
{
    m_waitingRemovals.push_back({service, since});
    // It falls due after all that wait already: a timer running for them stands.
    if (!m_removalTimer->isActive()) {
        scheduleRemovals();
    }
}

void BonjourBrowser::withdraw(const NetService& service)
{
    const FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    if (isAccepted(service)) {
        const NetService accepted = entry->service;
        if (BonjourBrowserDelegate* receiver = delegate()) {
            receiver->bonjourBrowserDidRemoveService(*this, accepted);
        }
        m_resolvedServices.erase(service);
        if (m_withdrawnServices.size() < maximumFoundServices) {
            m_withdrawnServices.append({accepted, m_clock.now()});
        }
    }
    untrack(service);
}

void BonjourBrowser::withdrawAcceptance(const NetService& service)
{
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->statistics.emptySince.reset();
    if (m_resolvedServices.erase(service)) {
        const NetService emptied = entry->service;
        if (BonjourBrowserDelegate* receiver = delegate()) {
            receiver->bonjourBrowserDidRemoveService(*this, emptied);
        }
    }
}

void BonjourBrowser::didStopSearch()
{
    logCallback(LogLevel::Debug, "netServiceBrowserDidStopSearch(_:)", description());
    m_removalTimer->stop();
    m_waitingRemovals.clear();
    m_flapLog.clear();
    m_foundServices.clear();
    m_resolvedServices.clear();
    m_waitingServices.clear();
    m_withdrawnServices.clear();
    m_waitingLogged = false;
}

void BonjourBrowser::didNotSearch(const QString& error)
{
    logCallback(LogLevel::Error, "netServiceBrowser(_:didNotSearch:)",
                QStringLiteral("%1 %2").arg(description(), error));
}

void BonjourBrowser::didResolveAddress(const NetService& service)
{
    if (logsCallbacksOf(service)) {
        logCallback(
            LogLevel::Debug, "netServiceDidResolveAddress(_:)",
            QStringLiteral("%1 %2").arg(serviceDescription(service), txtRecordDescription(service.txtRecordData())));
    }
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->service = service;
    entry->statistics.resolved = true;
    m_discovery->stopResolving(service);
    m_discovery->startMonitoring(service);
    if (FoundService* followed = found(service)) {
        followed->statistics.resolving = false;
        followed->statistics.monitoring = true;
    }
    withdrawIfMoved(service);
    offer(service);
}

void BonjourBrowser::withdrawIfMoved(const NetService& service)
{
    const AcceptedService* accepted = m_resolvedServices.find(service);
    if (accepted == nullptr || !service.hasMovedFrom(accepted->service)) {
        return;
    }
    // Its light still speaks to where the service was: the delegate lets it go, and is offered the service anew.
    const NetService moved = accepted->service;
    LD_LOG(
        Info, General,
        QStringLiteral("%1 %2 moved to %3").arg(description(), serviceDescription(moved), serviceDescription(service)));
    m_resolvedServices.erase(service);
    if (BonjourBrowserDelegate* receiver = delegate()) {
        receiver->bonjourBrowserDidRemoveService(*this, moved);
    }
}

void BonjourBrowser::didNotResolve(const NetService& service, const QString& error)
{
    logCallback(LogLevel::Debug, "netService(_:didNotResolve:)",
                QStringLiteral("%1 %2").arg(serviceDescription(service), error));
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    if (entry->statistics.discoveryCount <= 0 && !entry->statistics.goneSince.has_value()) {
        // A withdrawn service tried once more: it is gone.
        untrack(service);
        return;
    }
    entry->statistics.resolved = false;
    entry->statistics.resolving = false;
}

void BonjourBrowser::didStop(const NetService& service)
{
    FoundService* entry = found(service);
    // The stop that follows every resolution says nothing; one that cut a resolution short does.
    if (entry == nullptr || !entry->statistics.resolved) {
        logCallback(LogLevel::Debug, "netServiceDidStop(_:)", serviceDescription(service));
    }
    if (entry != nullptr) {
        entry->statistics.resolving = false;
    }
}

void BonjourBrowser::didUpdateTXTRecord(const NetService& service, const QByteArray& txtRecordData)
{
    if (logsCallbacksOf(service)) {
        logCallback(LogLevel::Debug, "netService(_:didUpdateTXTRecord:)",
                    QStringLiteral("%1 %2").arg(serviceDescription(service), txtRecordDescription(txtRecordData)));
    }
    FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->service.setTxtRecordData(txtRecordData);
    if (!txtRecordData.isEmpty()) {
        entry->statistics.emptySince.reset();
        offer(service);
        return;
    }
    if (isAccepted(service) && !entry->statistics.emptySince.has_value()) {
        entry->statistics.emptySince = m_clock.now();
        waitToRemove(entry->service, *entry->statistics.emptySince);
    }
}

void BonjourBrowser::offer(const NetService& service)
{
    const FoundService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    const NetService candidate = entry->service;
    if (!DeviceFactory::deviceType(candidate).has_value() && !DeviceFactory::isLegacyServiceSupported(candidate)) {
        return;
    }
    if (isAccepted(candidate)) {
        return;
    }
    BonjourBrowserDelegate* receiver = delegate();
    if (receiver == nullptr) {
        return;
    }
    // The delegate may have stopped the browser meanwhile; only a service still found can be accepted.
    if (receiver->bonjourBrowserDidAddService(*this, candidate) && found(candidate) != nullptr) {
        m_resolvedServices.append({candidate});
    }
}

BonjourBrowser::FoundService* BonjourBrowser::found(const NetService& service)
{
    return m_foundServices.find(service);
}

const BonjourBrowser::FoundService* BonjourBrowser::found(const NetService& service) const
{
    return m_foundServices.find(service);
}

QString BonjourBrowser::description() const
{
    return m_domain.isEmpty() ? QStringLiteral("<BonjourBrowser %1>").arg(m_serviceType)
                              : QStringLiteral("<BonjourBrowser %1 %2>").arg(m_serviceType, m_domain);
}
