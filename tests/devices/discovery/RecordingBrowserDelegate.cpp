/*
 * Keeps a list entry for each notification a browser gives its delegate, so that a test can check
 * afterwards what was told and in what order within each list. Offers and removals then pass
 * through an optional hook, while the browser's questions are answered from name lists that the
 * test fills. Look-ups compare names alone, whatever a service's type or domain.
 */
#include "tests/devices/discovery/RecordingBrowserDelegate.h"

#include <algorithm>

namespace {

qsizetype countNamed(const QList<NetService>& services, const QString& name)
{
    return std::count_if(services.cbegin(), services.cend(),
                         [&name](const NetService& service) { return service.name() == name; });
}

} // namespace

bool RecordingBrowserDelegate::bonjourBrowserDidAddService(BonjourBrowser& browser, const NetService& service)
{
    added.append(service);
    // The record is written first, so a hook that calls addedCount or lastAdded already finds this
    // offer.
    if (afterAdd) {
        afterAdd(browser, service);
    }
    // Read after the hook has run, so a hook can still change the answer to this very offer.
    return accept;
}

void RecordingBrowserDelegate::bonjourBrowserDidRemoveService(BonjourBrowser& browser, const NetService& service)
{
    removed.append(service);
    if (afterRemove) {
        afterRemove(browser, service);
    }
}

void RecordingBrowserDelegate::bonjourBrowserWillRemoveService(BonjourBrowser&, const NetService& service)
{
    waits.append(QStringLiteral("going ") + service.name());
}

void RecordingBrowserDelegate::bonjourBrowserDidKeepService(BonjourBrowser&, const NetService& service)
{
    waits.append(QStringLiteral("kept ") + service.name());
}

void RecordingBrowserDelegate::bonjourBrowserDidUpdateServiceAddresses(BonjourBrowser&, const NetService& service)
{
    readdressed.append(service);
}

bool RecordingBrowserDelegate::bonjourBrowserIsKnownService(BonjourBrowser&, const NetService& service)
{
    return knownNames.contains(service.name());
}

bool RecordingBrowserDelegate::bonjourBrowserHasGivenUpService(BonjourBrowser&, const NetService& service)
{
    return givenUpNames.contains(service.name());
}

const NetService* RecordingBrowserDelegate::lastAdded(const QString& name) const
{
    const auto last = std::find_if(added.crbegin(), added.crend(),
                                   [&name](const NetService& service) { return service.name() == name; });
    // Points into added, so a later offer may move the storage and invalidate it.
    return last != added.crend() ? &*last : nullptr;
}

qsizetype RecordingBrowserDelegate::addedCount(const QString& name) const
{
    return countNamed(added, name);
}

qsizetype RecordingBrowserDelegate::removedCount(const QString& name) const
{
    return countNamed(removed, name);
}
