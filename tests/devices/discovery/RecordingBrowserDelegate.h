#pragma once

#include "devices/discovery/NetService.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"

#include <QList>
#include <QStringList>

#include <functional>

// Records what a browser offers and removes, and answers offers with accept (true at first); the services named in
// knownNames are of lights seen before, and those in givenUpNames have lights that failed.
class RecordingBrowserDelegate final : public BonjourBrowserDelegate {
public:
    bool bonjourBrowserDidAddService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserDidRemoveService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserWillRemoveService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserDidKeepService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserDidUpdateServiceAddresses(BonjourBrowser& browser, const NetService& service) override;
    bool bonjourBrowserIsKnownService(BonjourBrowser& browser, const NetService& service) override;
    bool bonjourBrowserHasGivenUpService(BonjourBrowser& browser, const NetService& service) override;

    // Every offer, in order, with the service as offered (resolved data included).
    QList<NetService> added;
    QList<NetService> removed;
    // Each accepted service that resolved to the same host by other addresses, as resolved.
    QList<NetService> readdressed;
    // "going <name>" and "kept <name>" for each removal that starts to wait and each return in time, in order.
    QStringList waits;
    bool accept = true;
    QStringList knownNames;
    QStringList givenUpNames;
    // Run after each offer and each removal is recorded, as a delegate that changes the browser's lists from within
    // its calls (stopping it, asking for a service again).
    std::function<void(BonjourBrowser& browser, const NetService& service)> afterAdd;
    std::function<void(BonjourBrowser& browser, const NetService& service)> afterRemove;

    // The last offer of a service with that name, if any.
    const NetService* lastAdded(const QString& name) const;
    qsizetype addedCount(const QString& name) const;
    qsizetype removedCount(const QString& name) const;
};
