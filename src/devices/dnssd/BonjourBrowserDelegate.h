#pragma once

#include <memory>

class BonjourBrowser;
class NetService;

// Hears from a BonjourBrowser which services of supported lights appeared and which of those it accepted went away;
// the device manager plays it. The browser holds its delegate weakly: a delegate that is destroyed simply stops
// being called.
class BonjourBrowserDelegate {
public:
    BonjourBrowserDelegate();
    virtual ~BonjourBrowserDelegate();
    BonjourBrowserDelegate(const BonjourBrowserDelegate&) = delete;
    BonjourBrowserDelegate& operator=(const BonjourBrowserDelegate&) = delete;
    BonjourBrowserDelegate(BonjourBrowserDelegate&&) = delete;
    BonjourBrowserDelegate& operator=(BonjourBrowserDelegate&&) = delete;

    // A resolved service of a supported light. True when the delegate made a light for it: the service is then
    // accepted, and its removal will be reported.
    virtual bool bonjourBrowserDidAddService(BonjourBrowser& browser, const NetService& service) = 0;
    // An accepted service went away (withdrawn, or its TXT record emptied, or it gave its place to another).
    virtual void bonjourBrowserDidRemoveService(BonjourBrowser& browser, const NetService& service) = 0;

    // An accepted service the search reported gone: it is removed once it has stayed gone for the browser's delay,
    // unless it comes back first (bonjourBrowserDidKeepService). Meanwhile its light need not be fetched from.
    // Nothing happens unless the delegate says so.
    virtual void bonjourBrowserWillRemoveService(BonjourBrowser& browser, const NetService& service);
    // A service reported to bonjourBrowserWillRemoveService came back in time: it stays accepted.
    virtual void bonjourBrowserDidKeepService(BonjourBrowser& browser, const NetService& service);
    // An accepted service resolved once more to the same host, by addresses without the one its light is reached at
    // (its other family, say, after the address it had went with an old lease): the light is to be reached there now.
    // Nothing happens unless the delegate says so.
    virtual void bonjourBrowserDidUpdateServiceAddresses(BonjourBrowser& browser, const NetService& service);

    // Whether the service is one of a light seen in an earlier run (known by its name alone: a service waiting for
    // room is not resolved yet). Such services are taken up before others. None is, unless the delegate says so.
    virtual bool bonjourBrowserIsKnownService(BonjourBrowser& browser, const NetService& service);
    // Whether an accepted service's light has failed: it does not answer, or its initialisation ended without a
    // place among the lights. Its place may then go to a service that waits. None has, unless the delegate says so.
    virtual bool bonjourBrowserHasGivenUpService(BonjourBrowser& browser, const NetService& service);

    // A reference that expires when this delegate is destroyed; it never keeps the delegate alive.
    std::weak_ptr<BonjourBrowserDelegate> weakReference() const;

private:
    // Owns nothing (its deleter does nothing); it only exists so that weak references expire with this object.
    std::shared_ptr<BonjourBrowserDelegate> m_self;
};
