/*
 * Defaults for the calls a delegate may leave out: both questions are answered with no, and the
 * three notices do nothing.
 */
#include "devices/dnssd/BonjourBrowserDelegate.h"

// The deleter must stay empty: m_self points at the very object that holds it, so a real delete
// would destroy it twice.
BonjourBrowserDelegate::BonjourBrowserDelegate() : m_self(this, [](BonjourBrowserDelegate*) {}) {}

BonjourBrowserDelegate::~BonjourBrowserDelegate() = default;

std::weak_ptr<BonjourBrowserDelegate> BonjourBrowserDelegate::weakReference() const
{
    return m_self;
}

bool BonjourBrowserDelegate::bonjourBrowserIsKnownService(BonjourBrowser&, const NetService&)
{
    return false;
}

bool BonjourBrowserDelegate::bonjourBrowserHasGivenUpService(BonjourBrowser&, const NetService&)
{
    return false;
}

void BonjourBrowserDelegate::bonjourBrowserWillRemoveService(BonjourBrowser&, const NetService&) {}

void BonjourBrowserDelegate::bonjourBrowserDidKeepService(BonjourBrowser&, const NetService&) {}

void BonjourBrowserDelegate::bonjourBrowserDidUpdateServiceAddresses(BonjourBrowser&, const NetService&) {}
