#pragma once

#include <functional>
#include <memory>

class HidDevice;

// Watches for the HID devices of a matching list on a thread of its own. Each matching device, those present at
// the start and those plugged in later, is opened and handed over once; its input reports and its removal then
// come from the device itself, on the same thread.
class HidBrowser {
public:
    using ArrivalHandler = std::function<void(const std::shared_ptr<HidDevice>& device)>;

    HidBrowser() = default;
    HidBrowser(const HidBrowser&) = delete;
    HidBrowser& operator=(const HidBrowser&) = delete;
    virtual ~HidBrowser();

    // Starts the browser thread; the handler runs on it.
    virtual void start(ArrivalHandler arrived) = 0;
    // Ends the thread and returns when it has ended. Devices still attached are closed without a removal.
    virtual void stop() = 0;
};
