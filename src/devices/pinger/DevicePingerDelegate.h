#pragma once

#include "devices/pinger/EchoClientError.h"

#include <QtGlobal>

class DevicePinger;

// What a pinger tells the object that follows a light's reachability. All calls come on the main thread.
class DevicePingerDelegate {
public:
    virtual ~DevicePingerDelegate() = default;

    // An echo reply arrived.
    virtual void pingerDidReceiveResponse(DevicePinger& pinger) = 0;
    // The request with this sequence number failed, and the failures in a row have reached the pinger's threshold
    // (told again at every further failure until a reply comes).
    virtual void pingerTimedOut(DevicePinger& pinger, quint16 sequenceNumber) = 0;
    // The echo client failed; the pinger stops right after this call and starts again after a pause.
    virtual void pingerDidReceiveError(DevicePinger& pinger, const EchoClientError& error) = 0;

protected:
    DevicePingerDelegate() = default;
    DevicePingerDelegate(const DevicePingerDelegate&) = default;
    DevicePingerDelegate& operator=(const DevicePingerDelegate&) = default;
};
