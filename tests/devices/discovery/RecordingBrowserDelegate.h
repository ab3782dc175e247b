#pragma once

#include "devices/discovery/NetService.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"

#include <QList>

// Records what a browser offers and removes, and answers offers with accept (true at first).
class RecordingBrowserDelegate final : public BonjourBrowserDelegate {
public:
    bool bonjourBrowserDidAddService(BonjourBrowser& browser, const NetService& service) override;
    void bonjourBrowserDidRemoveService(BonjourBrowser& browser, const NetService& service) override;

    // Every offer, in order, with the service as offered (resolved data included).
    QList<NetService> added;
    QList<NetService> removed;
    bool accept = true;

    // The last offer of a service with that name, if any.
    const NetService* lastAdded(const QString& name) const;
    qsizetype addedCount(const QString& name) const;
    qsizetype removedCount(const QString& name) const;
};
