/*
 * Gives out weak references that expire with the delegate, though no shared pointer owns it.
 */
#include "devices/manager/DeviceManagerDelegate.h"

DeviceManagerDelegate::DeviceManagerDelegate() : m_self(this, [](DeviceManagerDelegate*) {}) {}

DeviceManagerDelegate::~DeviceManagerDelegate() = default;

std::weak_ptr<DeviceManagerDelegate> DeviceManagerDelegate::weakReference() const
{
    return m_self;
}
