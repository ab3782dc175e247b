#pragma once

#include "devices/discovery/NetService.h"
#include "devices/discovery/ServiceKeyedList.h"
#include "devices/dnssd/FlapLog.h"
#include "devices/dnssd/ServiceCap.h"
#include "devices/dnssd/ServiceResolution.h"
#include "devices/dnssd/ServiceState.h"
#include "devices/dnssd/WaitingRemovals.h"
#include "platform/Clock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class BonjourBrowserDelegate;
class ServiceDiscovery;

// Finds the lights that announce one DNS-SD service type in one domain and offers each to its delegate.
//
// A service goes through: found (resolving at once) -> resolved (the resolution is stopped and its TXT record
// followed) -> accepted (the delegate made a light for it) -> removed (no longer followed, the delegate told).
// A failed resolution leaves it found, and the retry sweep (every 15 s) resolves it again once the last attempt
// began more than 30 s ago. Only services whose TXT record names a known device type code, or an older model by
// its model name, are offered; one that is found but never accepted stays found and followed until it goes away.
// An accepted service whose TXT record empties is removed from the accepted ones (the delegate told), and offered
// again with its next non-empty record.
//
// A light on a failing network makes its service go and come back, up to many times a second. So a removal (the search
// reporting a service gone, or its TXT record emptying) takes effect only once the service has stayed gone for
// removalDelay: one that comes back meanwhile keeps its place and its light, as if it had never gone, and is resolved
// again: one that comes back from another address is offered anew from there, its light at the old one removed. The
// delegate hears when an accepted service's removal starts to wait and when it came back in time.
// Such returns are logged once a minute with a count (FlapLog), and meanwhile the service's callback lines are held
// back.
//
// A daemon may report an accepted service removed while its light still answers (a neighbour's conflicting name can
// make it do so) and never report it again. So an accepted service that the search reports removed is resolved once
// more by the first sweep more than 30 s later: when that succeeds it is found and offered again; when it fails it
// is gone for good.
//
// At most maximumFoundServices are tracked at once, however many a network announces: past that, new services wait
// (at most maximumWaitingServices, the rest are dropped) and are taken up, in the order they came, as others go. A
// cap that a flood fills must not lock real lights out, so:
// - the services of lights seen in earlier runs (the delegate knows them by name) wait before the others, and one
//   that finds no room takes the place of the newest service of a light never seen;
// - every sweep gives the places of services that gave up (their resolution failed, they are no light the delegate
//   took, or the delegate says their light failed) to waiting ones; those wait again, after the waiting services of
//   their own kind (a known light's before every unknown one).
// A service has the pause of a resolution (30 s) to come up before it counts as given up.
// The first service that has to wait is logged; the next such line comes only after the waiting list emptied.
//
// The browser is created stopped, runs between start() and stop(), and can be started again: stopping empties its
// lists, so a new start finds, resolves and offers every light anew. When the DNS-SD daemon goes away, the search
// fails and stops in the same way, and starts again by itself once the daemon is back.
//
// The browser keeps one record per followed service: where it stands (ServiceState, whose one move function holds
// the rules above: the wait before a removal, a return, a move, an emptied record, the revival, a place given up),
// its resolution (ServiceResolution), its report count and the service as accepted. Each report of the DNS-SD layer
// (BonjourBrowserReports.cpp) and each sweep becomes an event of one service's state, and the browser carries out the
// actions the move answers, in order. The cap and its waiting list are a ServiceCap, the waiting removals a
// WaitingRemovals.
//
// Main thread only. The sweep, the resolution timeout and the 30 s rule run on the clock the browser was given.
class BonjourBrowser final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BonjourBrowser)

public:
    // What the browser knows about one found service, as read from its record.
    struct ServiceStatistics {
        // How many times the search reported the service minus how many times it reported it removed.
        int discoveryCount = 1;
        // Its address was resolved at least once.
        bool resolved = false;
        bool resolving = false;
        // When the last resolution began; none: the distant past.
        std::optional<Clock::TimePoint> lastResolveStart;
        // Its TXT record is followed.
        bool monitoring = false;
        // Since when the search has reported it removed, while that removal waits to take effect.
        std::optional<Clock::TimePoint> goneSince;
        // Since when its TXT record has been empty, while that waits to withdraw it from the accepted services.
        std::optional<Clock::TimePoint> emptySince;
    };

    static constexpr std::chrono::milliseconds resolveTimeout{15000};
    static constexpr std::chrono::milliseconds minimumResolveAge = ServiceResolution::minimumAge;
    static constexpr std::chrono::milliseconds retryResolveInterval{15000};
    // How long a service must stay gone before its removal takes effect.
    static constexpr std::chrono::milliseconds removalDelay{3000};
    // Each costs a light object with its pinger and connection, some 16 KiB and no thread of its own.
    static constexpr std::size_t maximumFoundServices = 1024;
    static constexpr std::size_t maximumWaitingServices = 4096;

    // Searches through the avahi-daemon. The type in its fully qualified form ("_vlb._tcp."); an empty domain
    // stands for the default one. The clock outlives the browser.
    BonjourBrowser(const QString& serviceType, const QString& domain, Clock& clock, QObject* parent = nullptr);
    // Searches through the given DNS-SD layer.
    BonjourBrowser(const QString& serviceType, const QString& domain, Clock& clock,
                   std::unique_ptr<ServiceDiscovery> discovery, QObject* parent = nullptr);
    // Stops first when running.
    ~BonjourBrowser() override;

    // Held weakly: a delegate that is destroyed is no longer called.
    BonjourBrowserDelegate* delegate() const;
    void setDelegate(BonjourBrowserDelegate* delegate);

    const QString& serviceType() const { return m_serviceType; }
    const QString& domain() const { return m_domain; }
    bool isStarted() const { return m_started; }

    // The services the search reported and that were not removed since, in the order found, with what resolving
    // and TXT updates gave.
    QList<NetService> foundServices() const;
    // The services the delegate accepted, in the order accepted.
    QList<NetService> resolvedServices() const;
    // Nothing for a service that is not found.
    std::optional<ServiceStatistics> statistics(const NetService& service) const;
    // The services waiting for room: those of known lights first, each kind in the order it came.
    QList<NetService> waitingServices() const;

    // Starts the search and the retry sweep. Not called twice without stop() in between.
    void start();
    // Stops every resolution and TXT monitor, the sweep and the search; the lists are emptied when the search
    // reports that it stopped.
    void stop();
    // The retry sweep: resolves again every found service that is neither resolved nor resolving and whose last
    // attempt began more than 30 s ago, and every accepted service the search removed more than 30 s ago.
    void retryResolve();
    // Resolves an accepted service again and offers it anew, as when it was first found: the delegate let its light
    // go and wants it back. Nothing for a service that is not found.
    void resolveAgain(const NetService& service);

private:
    // One followed service: where it stands, and the data its rules need.
    struct TrackedService {
        TrackedService(const NetService& found, ServiceState::State initial, quint64 number, bool wasKnown)
            : service(found), state(initial), acceptedAs(found), serial(number), known(wasKnown)
        {
        }

        NetService service;
        ServiceState::State state;
        ServiceResolution resolution;
        // How many times the search reported the service minus how many times it reported it removed.
        int discoveryCount = 1;
        // Since when its removal waits, while it is going.
        Clock::TimePoint goneSince;
        // Since when its TXT record is empty, while it is emptied.
        Clock::TimePoint emptySince;
        // While accepted: the service as the delegate took it, and the rank of that acceptance.
        NetService acceptedAs;
        quint64 acceptedRank = 0;
        // Tells this record from a later one of the same service, across the delegate's calls.
        quint64 serial;
        // The delegate knew it from an earlier run when it was found.
        bool known = false;
    };
    struct WithdrawnService {
        NetService service;
        Clock::TimePoint removed;
    };

    // The DNS-SD layer's reports.
    void didFindService(const NetService& service, bool moreComing);
    void didRemoveService(const NetService& service, bool moreComing);
    void didStopSearch();
    void didNotSearch(const QString& error);
    void didResolveAddress(const NetService& service);
    void didNotResolve(const NetService& service, const QString& error);
    void didStop(const NetService& service);
    void didUpdateTXTRecord(const NetService& service, const QByteArray& txtRecordData);

    // Moves the service's state on the event and carries out what the move says, in order. Each action looks the
    // record up anew: a delegate told of something may have stopped the browser, or asked for the service again, and
    // what was to follow is then not done.
    void handle(const NetService& service, ServiceState::Event event);
    void carryOut(TrackedService& entry, ServiceState::Action action);
    // Tells the delegate, if any, of the service (a copy: the call may end its record).
    void tell(void (BonjourBrowserDelegate::*call)(BonjourBrowser&, const NetService&), const NetService& service);
    // Resolves the service unless it is resolved or resolving, or its last attempt began 30 s ago or less.
    void resolveIfNeeded(TrackedService& entry);
    // A service back within removalDelay: resolved once more unless a resolution is under way.
    void resolveReturned(TrackedService& entry);
    // Starts following a service the search reported, or lets it wait when there is no room.
    void track(const NetService& service);
    TrackedService& follow(const NetService& service, bool known, ServiceState::State state);
    void wait(const NetService& service, bool known);
    // For a known service, frees the place of the newest service of a light never seen; false when there is none.
    bool displaceUnknownFor(bool known);
    // Gives the places of the services that gave up to waiting ones.
    void takeUpWaitingServices();
    bool hasGivenUp(const TrackedService& entry, Clock::TimePoint now);
    // Stops following a found service and puts it back to wait.
    void release(const NetService& service);
    bool isKnown(const NetService& service);
    // Stops following a found service and takes up the first waiting ones.
    void untrack(const NetService& service);
    // Finds the accepted services the search removed more than 30 s ago again, to be resolved once more.
    void reviveWithdrawn();
    // Lets the removals that have waited removalDelay take effect, and waits for the next one.
    void removeGoneServices();
    void scheduleRemovals();
    // A removal of the service that starts to wait at the time given (its goneSince or emptySince).
    void waitToRemove(const NetService& service, Clock::TimePoint since);
    // Whether the service's callback lines are logged: not while it flaps.
    bool logsCallbacksOf(const NetService& service) const { return !m_flapLog.isQuiet(service); }
    bool isAccepted(const NetService& service) const;
    // Offers a service of a supported light to the delegate unless it is accepted already.
    void offer(const TrackedService& entry);
    TrackedService* found(const NetService& service) { return m_foundServices.find(service); }
    const TrackedService* found(const NetService& service) const { return m_foundServices.find(service); }
    QString description() const;

    std::weak_ptr<BonjourBrowserDelegate> m_delegate;
    Clock& m_clock;
    std::unique_ptr<ServiceDiscovery> m_discovery;
    QString m_serviceType;
    QString m_domain;
    // In the order found.
    ServiceKeyedList<TrackedService> m_foundServices;
    ServiceCap m_cap{maximumFoundServices, maximumWaitingServices};
    // In the order withdrawn, so also in the order their 30 s end.
    ServiceKeyedList<WithdrawnService> m_withdrawnServices;
    quint64 m_serials = 0;
    quint64 m_acceptances = 0;
    // Counts the searches that stopped: a loop that tells the delegate of one service after another ends when the
    // delegate stopped the browser meanwhile.
    quint64 m_searchesStopped = 0;
    std::unique_ptr<Timer> m_retryResolveTimer;
    WaitingRemovals m_waitingRemovals;
    FlapLog m_flapLog;
    bool m_started = false;
};
