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
    // An accepted service went away (withdrawn, or its TXT record emptied).
    virtual void bonjourBrowserDidRemoveService(BonjourBrowser& browser, const NetService& service) = 0;

    // A reference that expires when this delegate is destroyed; it never keeps the delegate alive.
    std::weak_ptr<BonjourBrowserDelegate> weakReference() const;

private:
    // Owns nothing (its deleter does nothing); it only exists so that weak references expire with this object.
    std::shared_ptr<BonjourBrowserDelegate> m_self;
};
