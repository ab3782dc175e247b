#include "devices/dnssd/BonjourBrowser.h"

#include "devices/dnssd/ServiceDiscovery.h"
#include "devices/dnssd/ServiceText.h"
#include "foundation/logging/Logger.h"

// The DNS-SD layer's reports: each is logged under the name of the callback it stands for, and told to its service's
// state as the event it is.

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

void BonjourBrowser::didFindService(const NetService& service, bool)
{
    // No line of its own: what its resolution gives is logged (address and TXT record, or why it failed), and a
    // return by the flap log; a stream of lights that each come and go for a second must cost few lines each.
    m_withdrawnServices.erase(service);
    TrackedService* entry = found(service);
    if (entry == nullptr) {
        track(service);
        return;
    }
    entry->discoveryCount += 1;
    handle(service,
           entry->discoveryCount > 0 ? ServiceState::Event::reported : ServiceState::Event::reportedStillRemoved);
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
    if (m_cap.remove(service)) {
        return;
    }
    TrackedService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->discoveryCount -= 1;
    if (entry->discoveryCount <= 0) {
        handle(service, ServiceState::Event::removed);
    }
}

void BonjourBrowser::didStopSearch()
{
    logCallback(LogLevel::Debug, "netServiceBrowserDidStopSearch(_:)", description());
    m_waitingRemovals.clear();
    m_flapLog.clear();
    m_foundServices.clear();
    m_cap.clear();
    m_withdrawnServices.clear();
    m_searchesStopped += 1;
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
    TrackedService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    const QByteArray earlierRecord = entry->service.txtRecordData();
    entry->service = service;
    // Resolved before the layer is told to stop: the stop that follows every resolution says nothing.
    entry->resolution.succeeded();
    m_discovery->stopResolving(service);
    m_discovery->startMonitoring(service);
    const TrackedService* followed = found(service);
    if (followed == nullptr) {
        return;
    }
    const bool accepted = ServiceState::isAccepted(followed->state);
    const bool moved = accepted && service.hasMovedFrom(followed->acceptedAs);
    const quint64 serial = followed->serial;
    handle(service, moved ? ServiceState::Event::resolvedElsewhere : ServiceState::Event::resolved);
    // A record that changed while it was not followed comes with the resolution: a service back from a flap is
    // followed anew, from the record its resolution gave, so an emptied record would otherwise never be told. The
    // delegate, told of the resolution, may have stopped the browser or asked for the service anew.
    const TrackedService* still = found(service);
    if (accepted && !moved && still != nullptr && still->serial == serial && service.txtRecordData() != earlierRecord) {
        handle(service,
               service.txtRecordData().isEmpty() ? ServiceState::Event::txtEmptied : ServiceState::Event::txtFilled);
    }
}

void BonjourBrowser::didNotResolve(const NetService& service, const QString& error)
{
    logCallback(LogLevel::Debug, "netService(_:didNotResolve:)",
                QStringLiteral("%1 %2").arg(serviceDescription(service), error));
    TrackedService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->resolution.failed();
    handle(service, ServiceState::Event::resolveFailed);
}

void BonjourBrowser::didStop(const NetService& service)
{
    TrackedService* entry = found(service);
    // The stop that follows every resolution says nothing; one that cut a resolution short does.
    if (entry == nullptr || !entry->resolution.isResolved()) {
        logCallback(LogLevel::Debug, "netServiceDidStop(_:)", serviceDescription(service));
    }
    if (entry != nullptr) {
        entry->resolution.stopped();
    }
}

void BonjourBrowser::didUpdateTXTRecord(const NetService& service, const QByteArray& txtRecordData)
{
    if (logsCallbacksOf(service)) {
        logCallback(LogLevel::Debug, "netService(_:didUpdateTXTRecord:)",
                    QStringLiteral("%1 %2").arg(serviceDescription(service), txtRecordDescription(txtRecordData)));
    }
    TrackedService* entry = found(service);
    if (entry == nullptr) {
        return;
    }
    entry->service.setTxtRecordData(txtRecordData);
    handle(service, txtRecordData.isEmpty() ? ServiceState::Event::txtEmptied : ServiceState::Event::txtFilled);
}
