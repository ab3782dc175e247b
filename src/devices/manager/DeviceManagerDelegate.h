#pragma once

#include <memory>

class DeviceManager;

// Answers the two questions the device layer cannot answer itself; the application delegate plays it. The manager
// holds its delegate weakly: a delegate that is destroyed simply stops being asked.
class DeviceManagerDelegate {
public:
    DeviceManagerDelegate();
    virtual ~DeviceManagerDelegate();
    DeviceManagerDelegate(const DeviceManagerDelegate&) = delete;
    DeviceManagerDelegate& operator=(const DeviceManagerDelegate&) = delete;
    DeviceManagerDelegate(DeviceManagerDelegate&&) = delete;
    DeviceManagerDelegate& operator=(DeviceManagerDelegate&&) = delete;

    // Whether a change of one light is copied to its linked lights now.
    virtual bool shouldLinkAccessoryControls(DeviceManager& manager) = 0;
    // Whether the update tick may poll the lights now.
    virtual bool canPollDevices(DeviceManager& manager) = 0;

    // A reference that expires when this delegate is destroyed; it never keeps the delegate alive.
    std::weak_ptr<DeviceManagerDelegate> weakReference() const;

private:
    // Owns nothing (its deleter does nothing); it only exists so that weak references expire with this object.
    std::shared_ptr<DeviceManagerDelegate> m_self;
};
