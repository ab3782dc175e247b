#pragma once

#include "foundation/requests/TransportError.h"

#include <optional>

class LightDevice;

// Follows one firmware update of a light and drives its steps: on firmwareUpdatePrepared() it builds the data
// requests and sends the first, on firmwareDataUploaded() it asks the light to install the image. The light holds
// its delegate weakly when the delegate is a QObject. All calls come on the main thread.
class FirmwareUpdateDelegate {
public:
    virtual ~FirmwareUpdateDelegate() = default;

    // The light took the prepare request (status 200).
    virtual void firmwareUpdatePrepared() = 0;
    // The light took the last data request (200 or 202).
    virtual void firmwareDataUploaded() = 0;
    // A step failed and the update is over. The error is there for a transport failure only; a refusing status,
    // exhausted retries and the wait for the restart running out come without one.
    virtual void firmwareUpdateFailed(const std::optional<TransportError>& error) = 0;
    // The light came back from its restart with the build of the image it was sent; the light object may be a new
    // one for the same light.
    virtual void firmwareUpdateSucceeded(LightDevice& light) = 0;
    // Every reply to the execute request, before it is judged.
    virtual void firmwareUpdateDidExecute() = 0;
    // The light took a data request other than the last; true lets the next one go, false ends the update.
    virtual bool firmwareDataRequestSent() = 0;

protected:
    FirmwareUpdateDelegate() = default;
    FirmwareUpdateDelegate(const FirmwareUpdateDelegate&) = default;
    FirmwareUpdateDelegate& operator=(const FirmwareUpdateDelegate&) = default;
};
